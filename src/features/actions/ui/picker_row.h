#pragma once

#include "core/widgets/app_glyph.h"

#include <QAbstractButton>

namespace quorvel {

// One row of a picker sheet: an icon or a round avatar letter, a title and an optional line below.
// A tap (or Enter and Space) clicks it.
class PickerRow : public QAbstractButton {
    Q_OBJECT
public:
    PickerRow(AppGlyph icon, const QString& title, const QString& subtitle, QWidget* parent = nullptr);
    PickerRow(const QString& avatarLetter, const QString& title, const QString& subtitle,
              QWidget* parent = nullptr);

    QString title() const { return _title; }
    QString subtitle() const { return _subtitle; }
    QString avatarLetter() const { return _letter; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppGlyph _icon = kNoGlyph;
    QString _letter;
    QString _title;
    QString _subtitle;
};

// A text centred in muted colour, for a picker's empty list.
QWidget* pickerEmptyText(const QString& text);

} // namespace quorvel
