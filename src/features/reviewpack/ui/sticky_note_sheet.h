#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QDialog>

#include <optional>

class QPlainTextEdit;
class QPushButton;

namespace quorvel {

class KitText;

struct StickyNoteParams {
    QString text;
    bool shared = false;
    QString author;
    // None for a new note.
    std::optional<QDateTime> time;
    bool isExisting = false;
    // Another user's note: shown, never edited.
    bool readOnly = false;
};

// What the sheet answers: delete the note, or save it with this sharing and text (untrimmed).
struct StickyNoteAnswer {
    bool remove = false;
    bool shared = false;
    QString text;
};

// The sticky-note sheet: a yellow card with the sharing choice, the author and time, the note's text and
// Delete and Save (or Add note); another user's note shows read-only.
class StickyNoteSheet : public QDialog {
    Q_OBJECT
public:
    StickyNoteSheet(const StickyNoteParams& params, QWidget* parent);

    // "now" without a time, else the local time as "d MMM yyyy, h:mm a" with English month names.
    static QString _when(const std::optional<QDateTime>& time);

    bool isShared() const { return _shared; }
    const std::optional<StickyNoteAnswer>& answer() const { return _answer; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _finish(bool remove);
    void _showSharing();

    StickyNoteParams _params;
    bool _shared;
    QPlainTextEdit* _editor = nullptr;
    KitText* _sharingLabel = nullptr;
    QWidget* _sharingIcon = nullptr;
    std::optional<StickyNoteAnswer> _answer;
};

// "Sticky note": edits only a note's text. Answers the text, untrimmed (empty included).
class NoteComposerDialog : public QDialog {
    Q_OBJECT
public:
    NoteComposerDialog(const QString& initialText, QWidget* parent);
    QPlainTextEdit* editor() const { return _editor; }
    const std::optional<QString>& answer() const { return _answer; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPlainTextEdit* _editor;
    std::optional<QString> _answer;
};

QCoro::Task<std::optional<StickyNoteAnswer>> showStickyNoteSheet(QWidget* context, StickyNoteParams params);
QCoro::Task<std::optional<QString>> showNoteComposer(QWidget* context, QString initialText);

} // namespace quorvel
