#include "core/pdf/pdf_shared_boxes.h"

#if defined(__linux__)
#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>
#endif

#include <QScopeGuard>

namespace quorvel {

#if defined(__linux__)

namespace {

// Both boxes' "free" semaphores live in the first page; the boxes follow.
constexpr qsizetype kHeaderBytes = 4096;
constexpr qsizetype kTotalBytes = kHeaderBytes + PdfSharedBoxes::kRequestBytes + PdfSharedBoxes::kAnswerBytes;
constexpr qsizetype kPageBytes = 4096;

qsizetype boxCapacity(PdfSharedBoxes::Box box)
{
    return box == PdfSharedBoxes::Box::Requests ? PdfSharedBoxes::kRequestBytes
                                                : PdfSharedBoxes::kAnswerBytes;
}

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
    auto boxes = std::unique_ptr<PdfSharedBoxes>(new PdfSharedBoxes(fd, layout));
    boxes->_prefaultAnswers();
    return boxes;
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
    auto boxes = std::unique_ptr<PdfSharedBoxes>(new PdfSharedBoxes(fd, static_cast<Layout*>(memory)));
    boxes->_prefaultAnswers();
    return boxes;
}

void PdfSharedBoxes::_prefaultAnswers()
{
    char* answers = _box(Box::Answers);
#if defined(MADV_POPULATE_WRITE)
    if (::madvise(answers, size_t(kAnswerBytes), MADV_POPULATE_WRITE) == 0)
        return;
#endif
    // Older kernels: a write to each page (only the worker writes into the answer box, and the box
    // holds nothing before the worker's first answer).
    for (qsizetype at = 0; at < kAnswerBytes; at += kPageBytes)
        reinterpret_cast<volatile char*>(answers)[at] = answers[at];
}

char* PdfSharedBoxes::_box(Box box) const
{
    char* base = reinterpret_cast<char*>(_layout) + kHeaderBytes;
    return box == Box::Requests ? base : base + kRequestBytes;
}

bool PdfSharedBoxes::fits(Box box, qsizetype length)
{
    return length >= kSmallest && length <= boxCapacity(box);
}

bool PdfSharedBoxes::put(Box box, const QByteArray& bytes, std::chrono::milliseconds wait)
{
    return put(box, bytes.size(), wait,
               [&bytes](char* into) { std::memcpy(into, bytes.constData(), size_t(bytes.size())); });
}

bool PdfSharedBoxes::put(Box box, qsizetype length, std::chrono::milliseconds wait,
                         const std::function<void(char*)>& fill)
{
    if (!fits(box, length))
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
    fill(_box(box));
    return true;
}

std::optional<QByteArray> PdfSharedBoxes::take(Box box, quint32 length)
{
    QByteArray bytes;
    if (!take(box, length, [&bytes](const char* from, qsizetype size) { bytes = QByteArray(from, size); }))
        return std::nullopt;
    return bytes;
}

bool PdfSharedBoxes::take(Box box, quint32 length, const std::function<void(const char*, qsizetype)>& read)
{
    if (!fits(box, qsizetype(length)))
        return false;
    read(_box(box), qsizetype(length));
    ::sem_post(&_layout->free[int(box)]);
    return true;
}

void PdfSharedBoxes::releaseRequestBox()
{
    sem_t* free = &_layout->free[int(Box::Requests)];
    // Only while nobody writes into it: a request put there meanwhile is left alone.
    if (::sem_trywait(free) != 0)
        return;
    const off_t offset = off_t(_box(Box::Requests) - reinterpret_cast<char*>(_layout));
    ::fallocate(_fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, offset, off_t(kRequestBytes));
    ::sem_post(free);
}

namespace pdfdocmemory {

namespace {

// Memory received up to this size is mapped whole at once.
constexpr qsizetype kPopulatedAtMost = 8 * 1024 * 1024;

// One byte with room for one descriptor beside it: what goes over a documents' channel.
struct DescriptorMessage {
    DescriptorMessage()
    {
        header.msg_iov = &data;
        header.msg_iovlen = 1;
        header.msg_control = control;
        header.msg_controllen = sizeof(control);
    }
    DescriptorMessage(const DescriptorMessage&) = delete;
    DescriptorMessage& operator=(const DescriptorMessage&) = delete;

    char marker = 'd';
    iovec data{&marker, 1};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr header{};
};

} // namespace

bool sendDescriptor(int channel, int fd)
{
    DescriptorMessage message;
    cmsghdr* header = CMSG_FIRSTHDR(&message.header);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(header), &fd, sizeof(int));
    ssize_t sent = -1;
    do {
        sent = ::sendmsg(channel, &message.header, MSG_DONTWAIT | MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent == 1;
}

namespace {

// New sealable memory of `length` bytes (-1 when there is none), which `write` fills; then sealed and
// sent over `channel`.
bool sendNewMemory(int channel, qsizetype length, const std::function<bool(int)>& write)
{
    if (channel < 0 || length <= 0)
        return false;
    const int fd = ::memfd_create("quorvel-pdf-memory", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0)
        return false;
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    if (::ftruncate(fd, off_t(length)) != 0 || !write(fd))
        return false;
    // The other side maps it: nobody may shrink it under the mapping, nor change what it reads.
    if (::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0)
        return false;
    return sendDescriptor(channel, fd);
}

} // namespace

bool send(int channel, const QByteArray& bytes)
{
    return sendNewMemory(channel, bytes.size(), [&bytes](int fd) {
        for (qsizetype written = 0; written < bytes.size();) {
            const ssize_t n =
                ::pwrite(fd, bytes.constData() + written, size_t(bytes.size() - written), off_t(written));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            written += n;
        }
        return true;
    });
}

bool send(int channel, qsizetype length, const std::function<void(char*)>& fill)
{
    return sendNewMemory(channel, length, [length, &fill](int fd) {
        // Its pages all at once: one call instead of a fault on each page as it is first written.
        void* memory =
            ::mmap(nullptr, size_t(length), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd, 0);
        if (memory == MAP_FAILED)
            return false;
        fill(static_cast<char*>(memory));
        // Unmapped before sealing: memory still mapped for writing cannot be sealed against writes.
        ::munmap(memory, size_t(length));
        return true;
    });
}

std::optional<Mapped> receive(int channel, quint64 length)
{
    if (channel < 0 || length == 0 || length > quint64(std::numeric_limits<qsizetype>::max()))
        return std::nullopt;
    DescriptorMessage message;
    ssize_t got = -1;
    do {
        got = ::recvmsg(channel, &message.header, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
    } while (got < 0 && errno == EINTR);
    cmsghdr* header = got == 1 ? CMSG_FIRSTHDR(&message.header) : nullptr;
    if (!header || header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS ||
        header->cmsg_len != CMSG_LEN(sizeof(int)) || (message.header.msg_flags & MSG_CTRUNC))
        return std::nullopt;
    int fd = -1;
    std::memcpy(&fd, CMSG_DATA(header), sizeof(int));
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    struct stat info {};
    const int seals = ::fcntl(fd, F_GET_SEALS);
    // Memory that could shrink under the mapping would end this process when read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || quint64(info.st_size) != length || seals < 0 ||
        !(seals & F_SEAL_SHRINK))
        return std::nullopt;
    // A small document is read nearly whole while it opens: its pages are mapped in one call rather
    // than a fault at a time. A large one is mapped as it is read (its first page needs a fraction).
    const int populate = length <= quint64(kPopulatedAtMost) ? MAP_POPULATE : 0;
    void* memory = ::mmap(nullptr, size_t(length), PROT_READ, MAP_SHARED | populate, fd, 0);
    if (memory == MAP_FAILED)
        return std::nullopt;
    Mapped mapped;
    mapped.memory = std::shared_ptr<void>(memory, [length](void* at) { ::munmap(at, size_t(length)); });
    mapped.bytes = QByteArray::fromRawData(static_cast<const char*>(memory), qsizetype(length));
    return mapped;
}

} // namespace pdfdocmemory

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

bool PdfSharedBoxes::put(Box, qsizetype, std::chrono::milliseconds, const std::function<void(char*)>&)
{
    return false;
}

void PdfSharedBoxes::releaseRequestBox()
{
}

bool PdfSharedBoxes::fits(Box, qsizetype)
{
    return false;
}

std::optional<QByteArray> PdfSharedBoxes::take(Box, quint32)
{
    return std::nullopt;
}

bool PdfSharedBoxes::take(Box, quint32, const std::function<void(const char*, qsizetype)>&)
{
    return false;
}

namespace pdfdocmemory {

bool sendDescriptor(int, int)
{
    return false;
}

bool send(int, const QByteArray&)
{
    return false;
}

bool send(int, qsizetype, const std::function<void(char*)>&)
{
    return false;
}

std::optional<Mapped> receive(int, quint64)
{
    return std::nullopt;
}

} // namespace pdfdocmemory

#endif

} // namespace quorvel
