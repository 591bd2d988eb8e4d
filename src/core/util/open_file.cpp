/*
 * Saves a document under a cleaned name in the opened-documents folder and hands it to the
 * platform's launcher. The path is settled first, then the bytes are written, and only then is the
 * file type checked. An unusable name is thus refused before any file exists, while a type that
 * can run programs is refused with the file already on disk and its path in the error.
 */
#include "core/util/open_file.h"

#include "core/l10n/l10n.h"
#include "core/platform/owner_only.h"
#include "core/platform/platform_registry.h"
#include "core/platform/url_launcher.h"
#include "core/storage/app_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <array>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// What Windows, the freedesktop openers, Java and the common script hosts run rather than show.
constexpr std::array kLaunchableSuffixes{
    ".exe"_L1,       ".com"_L1,         ".scr"_L1,        ".pif"_L1,  ".cpl"_L1,  ".msc"_L1,
    ".msi"_L1,       ".msp"_L1,         ".mst"_L1,        ".msix"_L1, ".appx"_L1, ".appxbundle"_L1,
    ".appref-ms"_L1, ".application"_L1, ".gadget"_L1,     ".bat"_L1,  ".cmd"_L1,  ".ps1"_L1,
    ".psm1"_L1,      ".psd1"_L1,        ".vbs"_L1,        ".vbe"_L1,  ".js"_L1,   ".jse"_L1,
    ".wsf"_L1,       ".wsh"_L1,         ".hta"_L1,        ".reg"_L1,  ".lnk"_L1,  ".url"_L1,
    ".inf"_L1,       ".sh"_L1,          ".bash"_L1,       ".zsh"_L1,  ".csh"_L1,  ".ksh"_L1,
    ".command"_L1,   ".desktop"_L1,     ".appimage"_L1,   ".run"_L1,  ".jar"_L1,  ".jnlp"_L1,
    ".deb"_L1,       ".rpm"_L1,         ".flatpakref"_L1, ".py"_L1,
};

// The refusals' texts have no Arabic rows in the tables, so they read the same in both languages.
constexpr const char* kNotAFileNameText = "\"{0}\" is not a file name that can be opened.";
constexpr const char* kRunsProgramsText =
    "\"{0}\" was saved but not opened: files of this type can run programs. It is in {1}.";

// Replaces whatever file is already at the path, and throws with the system's reason when it
// cannot.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, OwnerOnly::kFile))
        throw std::runtime_error(u"Could not save %1: %2"_s.arg(path, file.errorString()).toStdString());
    // QFile buffers what it is given, so a full disk may show only at the flush; the byte count
    // alone would miss it.
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw std::runtime_error(u"Could not save %1: %2"_s.arg(path, file.errorString()).toStdString());
    file.close();
}

} // namespace

RefusedFileOpenError::RefusedFileOpenError(const QString& message, QString filePath)
    : AppException(message)
    , _filePath(std::move(filePath))
{
}

QString openedDocumentsFolder()
{
    return AppFolders::openedDocuments();
}

// Swaps characters one for one, so the length stays and no path separator survives: "a/b:c.pdf"
// becomes "a_b_c.pdf".
QString cleanFileName(const QString& name)
{
    static const QString forbidden = u"\\/:*?\"<>|"_s;
    QString cleaned = name;
    for (QChar& ch : cleaned) {
        if (forbidden.contains(ch))
            ch = u'_';
    }
    return cleaned;
}

bool isLaunchableFileName(const QString& name)
{
    // Windows drops trailing dots and spaces when it opens a file, so "setup.exe. " is "setup.exe".
    QString effective = name;
    while (!effective.isEmpty() && (effective.back() == u'.' || effective.back() == u' '))
        effective.chop(1);
    // A name with nothing left after the trimming has no type to judge, so it counts as launchable
    // and is refused.
    if (effective.isEmpty())
        return true;
    // Only the end of the name counts, in any case: "report.pdf.EXE" matches, "setup.exe.pdf" does
    // not.
    for (QLatin1StringView suffix : kLaunchableSuffixes) {
        if (effective.endsWith(suffix, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString openedDocumentPath(const QString& fileName)
{
    const QString folder = openedDocumentsFolder();
    if (!OwnerOnly::makeFolder(folder))
        throw std::runtime_error(u"Could not create %1"_s.arg(folder).toStdString());
    const QString name = cleanFileName(fileName);
    // "." and ".." contain no forbidden character and pass the cleaning, yet would name the folder
    // itself or its parent. The error carries an empty path because nothing has been saved.
    if (name.isEmpty() || name == "."_L1 || name == ".."_L1)
        throw RefusedFileOpenError(L10n::f(QString::fromLatin1(kNotAFileNameText), {name}), {});
    return folder + u'/' + name;
}

// The path is taken by value so that the coroutine keeps its own copy while it is suspended. The
// type check sits here, so it also covers callers that come with a path of their own.
QCoro::Task<> openSavedDocument(QString path)
{
    const QFileInfo saved(path);
    if (isLaunchableFileName(saved.fileName())) {
        throw RefusedFileOpenError(
            L10n::f(QString::fromLatin1(kRunsProgramsText),
                    {saved.fileName(), QDir::toNativeSeparators(saved.absolutePath())}),
            path);
    }
    auto launcher = PlatformRegistry::instance().get<UrlLauncher>();
    if (!launcher)
        throw std::runtime_error("Opening files is not available on this system");
    co_await launcher->launchUrl(QUrl::fromLocalFile(path));
}

QCoro::Task<> saveAndOpen(QString fileName, QByteArray bytes)
{
    const QString path = openedDocumentPath(fileName);
    writeFile(path, bytes);
    co_await openSavedDocument(path);
}

QCoro::Task<> clearDownloads()
{
    // Best effort: a folder that does not exist is left alone, exceptions end here and the result
    // of the removal is not looked at, so the caller is not told when files remain.
    try {
        QDir folder(openedDocumentsFolder());
        if (folder.exists())
            folder.removeRecursively();
    } catch (...) {
    }
    co_return;
}

} // namespace quorvel
