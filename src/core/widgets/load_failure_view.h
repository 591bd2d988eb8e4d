#pragma once

#include "core/widgets/app_glyph.h"
#include "core/widgets/kit_text.h"

#include <QMargins>
#include <QWidget>
#include <optional>

class QPushButton;

namespace quorvel {

// The pages of a load that a screen runs itself (bytes of a document, a prepared copy): while it runs,
// a spinner in the middle (spinnerPage()); when it failed, this view, centred: a sign in the danger
// colour, the failure and Retry, which emits retryRequested().
class LoadFailureView : public QWidget {
    Q_OBJECT
public:
    struct Look {
        AppGlyph glyph;
        double iconSize;
        KitText::Style textStyle;
        KitText::ColorFn textColor;
        // Unset: the style's margins of a page.
        std::optional<QMargins> margins = std::nullopt;
    };
    // The object names tests and assistive tools find the parts by.
    struct Names {
        QString view;
        QString text;
        QString retry;
    };

    LoadFailureView(const Look& look, const Names& names, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;
    QPushButton* retryButton() const { return _retry; }

    // A page with the kit's spinner in its middle.
    static QWidget* spinnerPage(QWidget* parent);

signals:
    void retryRequested();

private:
    KitText* _text;
    QPushButton* _retry;
};

} // namespace quorvel
