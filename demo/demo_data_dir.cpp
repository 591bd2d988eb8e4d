// Deliberately without includes (see demo_data_dir.h).
namespace quorvel {

const char* demoDataDirText();

const char* demoDataDirText()
{
    return QUORVEL_DEMO_DATA_DIR;
}

} // namespace quorvel
