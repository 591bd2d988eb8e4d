#pragma once

#include <QColor>
#include <QCoroTask>
#include <QDialog>

#include <optional>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace quorvel {

class ColourDot;
class KitText;
class TextStyleKey;

// The text of a text annotation and its look: both the prefilled values and the answer.
struct TextAnnotationResult {
    QString text;
    QString fontFamily = QStringLiteral("Segoe UI");
    double fontSize = 14;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color = QColor::fromRgba(0xFF1E88E5);
    bool rtl = false;
};

// Asks for a text annotation's text, font, size, style, direction and colour, with a live preview.
class TextAnnotationDialog : public QDialog {
    Q_OBJECT
public:
    static const QStringList& fonts();
    static const QList<double>& sizes();
    static constexpr QRgb kPalette[] = {0xFF00B894, 0xFF1E88E5, 0xFFF9A825,
                                        0xFFD81B60, 0xFF6D4C41, 0xFF000000};

    // `title` is looked up in the translations here.
    TextAnnotationDialog(const QString& title, const TextAnnotationResult& initial, QWidget* parent);

    // The values as the dialog holds them now (the text untrimmed).
    TextAnnotationResult current() const;
    // The confirmed answer, once "Add" went through.
    const std::optional<TextAnnotationResult>& answer() const { return _answer; }
    // What the preview shows.
    QString previewText() const;
    QFont previewFont() const;

    // "Add": a blank text keeps the dialog open.
    void _submit();

private:
    void _refresh();

    QPlainTextEdit* _text;
    QComboBox* _font;
    QComboBox* _size;
    TextStyleKey* _bold;
    TextStyleKey* _italic;
    TextStyleKey* _underline;
    TextStyleKey* _rtl;
    QList<ColourDot*> _dots;
    QColor _color;
    QLabel* _preview;
    QWidget* _previewBox;
    std::optional<TextAnnotationResult> _answer;
};

// The confirmed values, or none when the dialog was cancelled or dismissed.
QCoro::Task<std::optional<TextAnnotationResult>>
showTextAnnotationDialog(QWidget* context, TextAnnotationResult initial, QString title);

} // namespace quorvel
