#pragma once

#include <QByteArray>

#include <chrono>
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
    // Copies `length` bytes out of `box` and frees it. Nothing when `length` does not fit the box (the
    // other side is not trusted to say so).
    std::optional<QByteArray> take(Box box, quint32 length);

private:
    struct Layout;
    PdfSharedBoxes(int fd, Layout* layout);

    char* _box(Box box) const;
    qsizetype _capacity(Box box) const;

    int _fd;
    Layout* _layout;
};

} // namespace quorvel
