#pragma once

#include <QByteArray>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

// Two one-message mailboxes in memory that the client and its PDF worker share: one for large
// requests (a document's bytes), one for large answers (a rendered page). A page image sent through
// the socket crosses it in pieces of the kernel's buffer, each piece a wake-up of both processes; a
// box moves it with one copy on each side and one small frame. Each box holds one message: the writer
// waits a bounded time for it to be free (and otherwise sends through the socket as before); the
// reader frees it as soon as it has copied the message out. Linux only (memfd); elsewhere `create`
// gives null and everything goes through the socket.
//
// The answer box is the same memory for every page: both sides touch all of it when they map it, so a
// page image never lands on fresh pages (each of which would fault on first touch, on both sides), and
// the worker writes a page straight into it. The request box carries a document now and then; its
// pages go back to the system when the worker calls releaseRequestBox() while idle.
class PdfSharedBoxes {
public:
    enum class Box { Requests = 0, Answers = 1 };

    // What each box holds at most: a 2560×1600 page image in the answer box, a 32 MiB document in the
    // request box. Larger messages go through the socket.
    static constexpr qsizetype kAnswerBytes = 16 * 1024 * 1024 + 4096;
    static constexpr qsizetype kRequestBytes = 32 * 1024 * 1024;
    // Messages below this go through the socket: for them a frame is as quick.
    static constexpr qsizetype kSmallest = 64 * 1024;

    ~PdfSharedBoxes();
    PdfSharedBoxes(const PdfSharedBoxes&) = delete;
    PdfSharedBoxes& operator=(const PdfSharedBoxes&) = delete;

    // The client's side: new memory with both boxes free; its descriptor (close-on-exec) is handed to
    // the worker it starts.
    static std::unique_ptr<PdfSharedBoxes> create();
    // The worker's side, from the descriptor it was started with. Null when it does not map.
    static std::unique_ptr<PdfSharedBoxes> attach(int fd);

    int fd() const { return _fd; }

    // Puts `bytes` into `box` once it is free, waiting at most `wait`. False when the message does not
    // fit or the box stayed taken: the caller sends it through the socket.
    bool put(Box box, const QByteArray& bytes, std::chrono::milliseconds wait);
    // The same for a message of `length` bytes that `fill` writes straight into the box's memory.
    bool put(Box box, qsizetype length, std::chrono::milliseconds wait,
             const std::function<void(char*)>& fill);
    // Copies `length` bytes out of `box` and frees it. Nothing when `length` does not fit the box (the
    // other side is not trusted to say so).
    std::optional<QByteArray> take(Box box, quint32 length);
    // The same, handing the message to `read` where it lies; false when `length` does not fit.
    bool take(Box box, quint32 length, const std::function<void(const char*, qsizetype)>& read);

    // Gives the request box's pages back to the system when it is free (the worker's side, while idle).
    void releaseRequestBox();
    // Whether a message of `length` bytes may travel through `box`.
    static bool fits(Box box, qsizetype length);

private:
    struct Layout;
    PdfSharedBoxes(int fd, Layout* layout);

    char* _box(Box box) const;
    // Touches every page of the answer box, so that no page image faults on it.
    void _prefaultAnswers();

    int _fd;
    Layout* _layout;
};

// A document's bytes in memory of their own, handed to the worker over a socket pair of their own
// instead of through the request box: the client writes them once into a sealed memfd and passes its
// descriptor; the worker maps it read-only and reads the document where it lies (PDFium and qpdf touch
// only what they read), so opening costs one copy on the client's side and none on the worker's, and
// the memory goes back to the system when the worker lets the document go. Linux only (elsewhere
// nothing is sent and the bytes travel as before).
namespace pdfdocmemory {

// The client's side: false when the bytes could not be put in such memory or sent.
bool send(int channel, const QByteArray& bytes);
// The same for `length` bytes that `fill` writes straight into the new memory (the worker's side, for a
// page image too large for the answer box).
bool send(int channel, qsizetype length, const std::function<void(char*)>& fill);
// Sends `fd` itself (which stays the caller's to close).
bool sendDescriptor(int channel, int fd);

struct Mapped {
    QByteArray bytes;             // reads the mapping in place
    std::shared_ptr<void> memory; // the mapping: keep it for as long as `bytes` is read
};
// The receiving side: the next descriptor waiting on `channel`, if it is sealed memory of exactly
// `length` bytes.
std::optional<Mapped> receive(int channel, quint64 length);

} // namespace pdfdocmemory

} // namespace quorvel
