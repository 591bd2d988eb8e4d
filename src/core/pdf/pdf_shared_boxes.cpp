#include "core/pdf/pdf_shared_boxes.h"

#if defined(__linux__)
#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#endif

namespace quorvel {

#if defined(__linux__)

namespace {

// Both boxes' "free" semaphores live in the first page; the boxes follow.
constexpr qsizetype kHeaderBytes = 4096;
constexpr qsizetype kTotalBytes = kHeaderBytes + PdfSharedBoxes::kRequestBytes + PdfSharedBoxes::kAnswerBytes;
// After a message this large its pages go back to the system rather than stay with the box.
constexpr qsizetype kKeepAtMost = 4 * 1024 * 1024;

} // namespace

struct PdfSharedBoxes::Layout {
    sem_t free[2];
};

PdfSharedBoxes::PdfSharedBoxes(int fd, Layout* layout) : _fd(fd), _layout(layout)
{
}

PdfSharedBoxes::~PdfSharedBoxes()
{
    ::munmap(_layout, size_t(kTotalBytes));
    ::close(_fd);
}

std::unique_ptr<PdfSharedBoxes> PdfSharedBoxes::create()
{
    const int fd = ::memfd_create("quorvel-pdf-boxes", MFD_CLOEXEC);
    if (fd < 0)
        return nullptr;
    if (::ftruncate(fd, kTotalBytes) != 0) {
        ::close(fd);
        return nullptr;
    }
    void* memory = ::mmap(nullptr, size_t(kTotalBytes), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        ::close(fd);
        return nullptr;
    }
    auto* layout = static_cast<Layout*>(memory);
    ::sem_init(&layout->free[0], 1, 1);
    ::sem_init(&layout->free[1], 1, 1);
    return std::unique_ptr<PdfSharedBoxes>(new PdfSharedBoxes(fd, layout));
}

std::unique_ptr<PdfSharedBoxes> PdfSharedBoxes::attach(int fd)
{
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || info.st_size != kTotalBytes)
        return nullptr;
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    void* memory = ::mmap(nullptr, size_t(kTotalBytes), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED)
        return nullptr;
    return std::unique_ptr<PdfSharedBoxes>(new PdfSharedBoxes(fd, static_cast<Layout*>(memory)));
}

char* PdfSharedBoxes::_box(Box box) const
{
    char* base = reinterpret_cast<char*>(_layout) + kHeaderBytes;
    return box == Box::Requests ? base : base + kRequestBytes;
}

qsizetype PdfSharedBoxes::_capacity(Box box) const
{
    return box == Box::Requests ? kRequestBytes : kAnswerBytes;
}

bool PdfSharedBoxes::put(Box box, const QByteArray& bytes, std::chrono::milliseconds wait)
{
    if (bytes.size() < kSmallest || bytes.size() > _capacity(box))
        return false;
    sem_t* free = &_layout->free[int(box)];
    int taken = -1;
    if (wait.count() <= 0) {
        taken = ::sem_trywait(free);
    } else {
        timespec until{};
        ::clock_gettime(CLOCK_MONOTONIC, &until);
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count() + until.tv_nsec;
        until.tv_sec += time_t(ns / 1'000'000'000);
        until.tv_nsec = long(ns % 1'000'000'000);
        do {
            taken = ::sem_clockwait(free, CLOCK_MONOTONIC, &until);
        } while (taken != 0 && errno == EINTR);
    }
    if (taken != 0)
        return false;
    std::memcpy(_box(box), bytes.constData(), size_t(bytes.size()));
    return true;
}

std::optional<QByteArray> PdfSharedBoxes::take(Box box, quint32 length)
{
    if (qsizetype(length) < kSmallest || qsizetype(length) > _capacity(box))
        return std::nullopt;
    QByteArray bytes(_box(box), qsizetype(length));
    if (qsizetype(length) > kKeepAtMost) {
        const off_t offset = off_t(_box(box) - reinterpret_cast<char*>(_layout));
        ::fallocate(_fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, offset, off_t(length));
    }
    ::sem_post(&_layout->free[int(box)]);
    return bytes;
}

#else

struct PdfSharedBoxes::Layout {};

PdfSharedBoxes::PdfSharedBoxes(int fd, Layout* layout) : _fd(fd), _layout(layout)
{
}

PdfSharedBoxes::~PdfSharedBoxes() = default;

std::unique_ptr<PdfSharedBoxes> PdfSharedBoxes::create()
{
    return nullptr;
}

std::unique_ptr<PdfSharedBoxes> PdfSharedBoxes::attach(int)
{
    return nullptr;
}

bool PdfSharedBoxes::put(Box, const QByteArray&, std::chrono::milliseconds)
{
    return false;
}

std::optional<QByteArray> PdfSharedBoxes::take(Box, quint32)
{
    return std::nullopt;
}

#endif

} // namespace quorvel
