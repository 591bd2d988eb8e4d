// Times a conversation of many messages (English and Arabic, 1 to 2,000 characters, own and others',
// edited, deleted, with mentions, links, reactions, pictures, files and voice notes): loaded into the
// conversation's model and view at 900 x 700, then scrolled from the newest message to the oldest in
// 100 painted steps. The baseline, in the same run, is a bare QListView over a QStringListModel of the
// same texts, word wrap on, the same size and steps. Prints the medians and their ratio (goal: at most 3).
//
//   QT_QPA_PLATFORM=offscreen bench_chat_scroll [messages=10000] [rounds=5]

#include "features/messaging/chat_time.h"
#include "features/messaging/message_list_model.h"
#include "features/messaging/ui/message_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QStringListModel>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;
using namespace quorvel;

namespace {

constexpr int kSteps = 100;
const QStringList kNames{u"Omar Saleh"_s, u"Grace Whitfield"_s, u"ليلى الحسيني"_s};

QString textOf(int i, QRandomGenerator& random)
{
    const QString english =
        u"The budget variance note is in the pack, see https://board.example/p/%1 "_s.arg(i);
    const QString arabic = u"تم تحديث مصفوفة المخاطر للربع الرابع، يرجى المراجعة قبل الاجتماع. "_s;
    const QString line = (i % 3 == 0 ? arabic : english) + (i % 7 == 0 ? u"@Omar Saleh "_s : QString());
    const int length = 1 + int(random.bounded(i % 50 == 0 ? 2000 : 240));
    QString text;
    while (text.size() < length)
        text += line;
    return text.left(length);
}

QList<ChatMessage> conversation(int count)
{
    QRandomGenerator random(36);
    const QDateTime start(QDate(2026, 1, 5), QTime(8, 0), Qt::UTC);
    QList<ChatMessage> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        ChatMessage m;
        m.messageId = u"m%1"_s.arg(i);
        m.threadId = u"t"_s;
        const bool own = i % 3 == 1;
        m.senderUserId = own ? u"me"_s : u"c%1"_s.arg(i % 3);
        m.senderName = own ? u"Amira Haddad"_s : kNames.at((i / 3) % 3);
        m.senderEmail = m.senderName.section(u' ', 0, 0).toLower() + u"@northwind.example"_s;
        m.sentOn = start.addSecs(60 * i);
        m.text = textOf(i, random);
        m.isEdited = i % 11 == 0;
        m.isRetracted = i % 37 == 0;
        if (i % 5 == 0)
            m.reactionsJson = uR"({"👍":["a","b"],"❤️":["c"]})"_s;
        switch (i % 13) {
        case 3:
            m.attachmentKind = u"image"_s;
            m.attachmentUrl = u"/files/p%1.png"_s.arg(i % 4);
            break;
        case 6:
            m.attachmentKind = u"file"_s;
            m.attachmentUrl = u"/files/f%1.pdf"_s.arg(i);
            m.attachmentName = u"Board pack %1.pdf"_s.arg(i);
            m.attachmentSize = 48213 * (i % 9 + 1);
            break;
        case 9:
            m.attachmentKind = u"voice"_s;
            m.attachmentUrl = u"/files/v%1.m4a"_s.arg(i);
            m.attachmentDurationMs = 1000 * (i % 90);
            m.text.clear();
            break;
        default:
            break;
        }
        list.append(m);
    }
    return list;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Scrolls the view from its end to its start in equal painted steps (the range may grow on the way
// as older messages come in).
void scrollToTop(QListView& view)
{
    QScrollBar* bar = view.verticalScrollBar();
    for (int step = 1; step <= kSteps; ++step) {
        bar->setValue(bar->maximum() - int(qint64(bar->maximum()) * step / kSteps));
        view.viewport()->repaint();
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    const QList<ChatMessage> messages = conversation(count);
    QStringList texts;
    for (const ChatMessage& m : messages)
        texts << m.text;
    QImage picture(480, 320, QImage::Format_RGB32);
    picture.fill(QColor(0x5B, 0x8D, 0xB8));
    const QPixmap pixmap = QPixmap::fromImage(picture);
    const QDateTime now(QDate(2026, 2, 1), QTime(9, 0), Qt::UTC);

    std::vector<double> oursMs;
    std::vector<double> bareMs;
    int shown = 0;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        {
            t.start();
            MessageListModel model;
            MessageView view;
            view.resize(900, 700);
            view.setMessages(&model);
            view.setItemDelegate(new MessageDelegate(
                &view, {.isMine = [](const ChatMessage& m) { return m.senderUserId == u"me"_s; },
                        .timeLabel = [&](const ChatMessage& m) { return formatChatTime(m.sentOn, now); },
                        .group = true,
                        .mentionNames = kNames,
                        .photo = [](const QString&) { return QPixmap(); },
                        .picture =
                            [&](const QString&) {
                                return ChatPhotoCache::Picture{false, pixmap};
                            },
                        .playing = [](const QString&) { return false; },
                        .fetching = [](const QString&) { return false; }}));
            view.show();
            model.load(messages);
            // Every message in the list, as when the reader has gone all the way back: the same rows
            // as the bare list, none spared by the window.
            while (model.hiddenCount() > 0)
                model.showMore();
            view.doItemsLayout();
            view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
            view.viewport()->repaint();
            scrollToTop(view);
            oursMs.push_back(t.nsecsElapsed() / 1e6);
            shown = model.rowCount();
        }
        {
            t.start();
            QStringListModel model(texts);
            QListView view;
            view.resize(900, 700);
            view.setWordWrap(true);
            view.setUniformItemSizes(false);
            view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
            view.setModel(&model);
            view.show();
            view.doItemsLayout();
            view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
            view.viewport()->repaint();
            scrollToTop(view);
            bareMs.push_back(t.nsecsElapsed() / 1e6);
        }
    }
    const double ours = median(oursMs);
    const double bare = median(bareMs);
    std::printf("messages %d, rows %d\n", count, shown);
    std::printf("conversation %.1f ms, bare list %.1f ms (medians of %d)\n", ours, bare, rounds);
    std::printf("ratio %.2f\n", ours / bare);
    return 0;
}
