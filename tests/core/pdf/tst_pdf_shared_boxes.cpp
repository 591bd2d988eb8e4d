#include "core/pdf/pdf_shared_boxes.h"
#include "core/pdf/pdf_wire.h"
#include "core/util/address_sanitizer.h"

#include <QImage>
#include <QTest>

#include <cstring>

#include <QScopeGuard>

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace quorvel {

class PdfSharedBoxesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The worker maps the same memory from the descriptor it inherits; here a second mapping of a
    // copy of the descriptor stands for it.
    void aMessageCrossesAndFreesItsBox()
    {
        std::unique_ptr<PdfSharedBoxes> client = PdfSharedBoxes::create();
        QVERIFY(client);
        std::unique_ptr<PdfSharedBoxes> worker = PdfSharedBoxes::attach(::dup(client->fd()));
        QVERIFY(worker);

        QByteArray page(300 * 1024, Qt::Uninitialized);
        for (qsizetype i = 0; i < page.size(); ++i)
            page[i] = char(i * 31 % 251);
        QVERIFY(worker->put(PdfSharedBoxes::Box::Answers, page, 0ms));
        // Taken until the reader has copied it out: a second answer waits, then gives up.
        QVERIFY(!worker->put(PdfSharedBoxes::Box::Answers, page, 20ms));
        // The other box is independent.
        QVERIFY(client->put(PdfSharedBoxes::Box::Requests, page, 0ms));

        QCOMPARE(client->take(PdfSharedBoxes::Box::Answers, quint32(page.size())), page);
        QCOMPARE(worker->take(PdfSharedBoxes::Box::Requests, quint32(page.size())), page);
        QVERIFY(worker->put(PdfSharedBoxes::Box::Answers, page.left(100 * 1024), 0ms));
        QCOMPARE(client->take(PdfSharedBoxes::Box::Answers, 100 * 1024), page.left(100 * 1024));
    }

    // Every page image lands on the same memory, which both sides touched when they mapped it: writing
    // a page into the box and reading it out fault on none of its pages (a fresh mapping faults once
    // per 4 KB page, about 2,000 times for a 1240-pixel-wide page).
    void pageImagesReuseTheAnswerBoxWithoutFaults()
    {
        std::unique_ptr<PdfSharedBoxes> client = PdfSharedBoxes::create();
        QVERIFY(client);
        std::unique_ptr<PdfSharedBoxes> worker = PdfSharedBoxes::attach(::dup(client->fd()));
        QVERIFY(worker);
        const qsizetype pageBytes = 1240 * 1754 * 4;
        // Where the client copies a page to, touched already: only the box's own pages count.
        QByteArray read(pageBytes, '\0');
        const auto minorFaults = [] {
            rusage usage{};
            ::getrusage(RUSAGE_SELF, &usage);
            return usage.ru_minflt;
        };
        for (int page = 0; page < 3; ++page) {
            const long before = minorFaults();
            QVERIFY(worker->put(PdfSharedBoxes::Box::Answers, pageBytes, 0ms,
                                [page](char* into) { std::memset(into, 'a' + page, size_t(pageBytes)); }));
            QVERIFY(client->take(PdfSharedBoxes::Box::Answers, quint32(pageBytes),
                                 [&read](const char* from, qsizetype length) {
                                     std::memcpy(read.data(), from, size_t(length));
                                 }));
            const long faults = minorFaults() - before;
            QCOMPARE(read, QByteArray(pageBytes, char('a' + page)));
#if defined(QUORVEL_ADDRESS_SANITIZER)
            // The sanitizer's shadow of the box's memory faults once, on the box's first use.
            if (page == 0)
                continue;
#endif
            QVERIFY2(faults < 100, qPrintable(QString::number(faults)));
        }
    }

    // A document's bytes stay in the request box until the worker, idle, gives them back; never while
    // a request waits in it.
    void theRequestBoxGivesItsPagesBack()
    {
        std::unique_ptr<PdfSharedBoxes> client = PdfSharedBoxes::create();
        QVERIFY(client);
        std::unique_ptr<PdfSharedBoxes> worker = PdfSharedBoxes::attach(::dup(client->fd()));
        QVERIFY(worker);
        const auto heldKb = [&client] {
            struct stat info {};
            ::fstat(client->fd(), &info);
            return qint64(info.st_blocks) / 2;
        };
        const qint64 answersKb = heldKb();
        QVERIFY(answersKb >= PdfSharedBoxes::kAnswerBytes / 1024);
        const QByteArray document(8 * 1024 * 1024, 'd');
        QVERIFY(client->put(PdfSharedBoxes::Box::Requests, document, 0ms));
        // Waiting in the box: left alone.
        worker->releaseRequestBox();
        QCOMPARE(worker->take(PdfSharedBoxes::Box::Requests, quint32(document.size())), document);
        QVERIFY(heldKb() >= answersKb + document.size() / 1024);
        worker->releaseRequestBox();
        QCOMPARE(heldKb(), answersKb);
        // The box works as before.
        QVERIFY(client->put(PdfSharedBoxes::Box::Requests, document, 0ms));
        QCOMPARE(worker->take(PdfSharedBoxes::Box::Requests, quint32(document.size())), document);
    }

    void onlyMessagesThatFitGoThroughABox_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<qint64>("length");
        QTest::newRow("small answer: the socket is as quick") << 1 << qint64(PdfSharedBoxes::kSmallest - 1);
        QTest::newRow("answer larger than its box") << 1 << qint64(PdfSharedBoxes::kAnswerBytes + 1);
        QTest::newRow("request larger than its box") << 0 << qint64(PdfSharedBoxes::kRequestBytes + 1);
    }

    void onlyMessagesThatFitGoThroughABox()
    {
        QFETCH(int, box);
        QFETCH(qint64, length);
        std::unique_ptr<PdfSharedBoxes> boxes = PdfSharedBoxes::create();
        QVERIFY(boxes);
        const auto which = PdfSharedBoxes::Box(box);
        QVERIFY(!boxes->put(which, QByteArray(length, 'x'), 0ms));
        // A length the other side names is not trusted either.
        QVERIFY(!boxes->take(which, quint32(length)));
        // Neither left the box taken.
        QVERIFY(boxes->put(which, QByteArray(PdfSharedBoxes::kSmallest, 'y'), 0ms));
    }

    // A page image goes into the answer as its size and pixels and comes out pixel for pixel; an
    // answer whose pixels do not match the size it names gives no image.
    void aPageImageCrossesPixelForPixel_data()
    {
        QTest::addColumn<int>("cut");
        QTest::addColumn<bool>("whole");
        QTest::newRow("whole") << 0 << true;
        QTest::newRow("last row short") << 1 << false;
        QTest::newRow("pixels missing") << 4000 << false;
    }

    void aPageImageCrossesPixelForPixel()
    {
        QFETCH(int, cut);
        QFETCH(bool, whole);
        QImage page(509, 720, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                page.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
        QByteArray payload;
        {
            QDataStream out(&payload, QIODevice::WriteOnly);
            out.setVersion(pdfwire::kStreamVersion);
            pdfwire::writeImage(out, page);
        }
        payload.chop(cut);
        const QImage read = pdfwire::readImage(payload);
        QCOMPARE(!read.isNull(), whole);
        if (!whole)
            return;
        const QImage expected = page.convertToFormat(QImage::Format_RGB32);
        QCOMPARE(read, expected);
        // Read in place: the image shares the payload's bytes, which outlive the payload's handle.
        QCOMPARE(read.constBits(), reinterpret_cast<const uchar*>(payload.constData()) + 12);
        QByteArray shifted = '-' + payload;
        payload = QByteArray();
        QCOMPARE(read, expected);
        // Pixels off 4-byte boundaries are copied out (dropping the first byte moves the data's start).
        shifted.remove(0, 1);
        QVERIFY(quintptr(shifted.constData() + 12) % 4 != 0);
        const QImage copied = pdfwire::readImage(shifted);
        QCOMPARE(copied, expected);
        QVERIFY(copied.constBits() != reinterpret_cast<const uchar*>(shifted.constData()) + 12);
    }

    // Frames of these sizes, one after another, arriving in chunks of `chunk` bytes: each is taken
    // whole and in order, whichever part of the buffer the taking copies.
    void framesAreTakenWholeAndInOrder_data()
    {
        QTest::addColumn<QList<int>>("sizes");
        QTest::addColumn<int>("chunk");
        QTest::newRow("large then small, all at once") << QList<int>{300'000, 10, 0, 7} << 1'000'000;
        QTest::newRow("small ones then large, all at once") << QList<int>{5, 9, 300'000} << 1'000'000;
        QTest::newRow("large ones in socket-sized chunks") << QList<int>{300'000, 200'001, 3} << 65'536;
        QTest::newRow("byte by byte") << QList<int>{3, 0, 17} << 1;
    }

    void framesAreTakenWholeAndInOrder()
    {
        QFETCH(QList<int>, sizes);
        QFETCH(int, chunk);
        QByteArray stream;
        QList<QByteArray> sent;
        for (int i = 0; i < sizes.size(); ++i) {
            QByteArray body(sizes[i], Qt::Uninitialized);
            for (qsizetype j = 0; j < body.size(); ++j)
                body[j] = char((j * 7 + i) % 253);
            sent.append(body);
            stream += pdfwire::frame(body);
        }
        QByteArray buffer;
        QList<QByteArray> taken;
        QByteArray body;
        bool tooLarge = false;
        for (qsizetype at = 0; at < stream.size(); at += chunk) {
            buffer += stream.mid(at, chunk);
            while (pdfwire::takeFrame(buffer, &body, &tooLarge))
                taken.append(body);
            QVERIFY(!tooLarge);
        }
        QCOMPARE(taken, sent);
        QVERIFY(buffer.isEmpty());
    }

    void anImageThatNamesAnotherLengthIsRefused()
    {
        QByteArray payload;
        {
            QDataStream out(&payload, QIODevice::WriteOnly);
            out.setVersion(pdfwire::kStreamVersion);
            out << qint32(100) << qint32(100) << QByteArray(100 * 99 * 4, 'x');
        }
        QVERIFY(pdfwire::readImage(payload).isNull());
    }

    // A document handed over as memory of its own arrives whole and read-only; the worker takes only
    // sealed memory of the length the request names, so that nothing shrinks under its reading.
    void aDocumentCrossesAsMemoryOfItsOwn()
    {
        int channel[2];
        QCOMPARE(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, channel), 0);
        const auto closeChannel = qScopeGuard([&channel] {
            ::close(channel[0]);
            ::close(channel[1]);
        });
        // Nothing waiting.
        QVERIFY(!pdfdocmemory::receive(channel[1], 10));

        QByteArray document(3 * 1024 * 1024 + 5, Qt::Uninitialized);
        for (qsizetype i = 0; i < document.size(); ++i)
            document[i] = char(i * 13 % 241);
        QVERIFY(pdfdocmemory::send(channel[0], document));
        std::optional<pdfdocmemory::Mapped> mapped =
            pdfdocmemory::receive(channel[1], quint64(document.size()));
        QVERIFY(mapped);
        QCOMPARE(mapped->bytes, document);

        // Another length than the one sent.
        QVERIFY(pdfdocmemory::send(channel[0], document));
        QVERIFY(!pdfdocmemory::receive(channel[1], quint64(document.size() - 1)));

        // Unsealed memory, which its sender could still shrink.
        const int unsealed = ::memfd_create("unsealed", MFD_CLOEXEC);
        QVERIFY(unsealed >= 0);
        QCOMPARE(::ftruncate(unsealed, 4096), 0);
        QVERIFY(pdfdocmemory::sendDescriptor(channel[0], unsealed));
        ::close(unsealed);
        QVERIFY(!pdfdocmemory::receive(channel[1], 4096));

        // The first document is still there to read after the others came and went.
        QCOMPARE(mapped->bytes.left(64), document.left(64));
    }

    void aDescriptorThatIsNotTheBoxesIsRefused()
    {
        QVERIFY(!PdfSharedBoxes::attach(-1));
        int pipeEnds[2];
        QCOMPARE(::pipe(pipeEnds), 0);
        QVERIFY(!PdfSharedBoxes::attach(pipeEnds[0]));
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
    }
};

} // namespace quorvel

QTEST_GUILESS_MAIN(quorvel::PdfSharedBoxesTest)
#include "tst_pdf_shared_boxes.moc"
