#pragma once

#include <QLineEdit>
#include <QMargins>
#include <QWidget>
#include <functional>

namespace quorvel {

class AppIconView;

// A dense one-line search field with a leading search icon. Every edit calls `onChanged` with the whole
// text. With `onSubmitted`, Enter calls it with the text and the keyboard's action key reads "search";
// without it the action key is "done" and Enter only ends the input. The field keeps its own text.
// Assistive tools know the field by its hint.
class AppSearchField : public QWidget {
    Q_OBJECT
public:
    static constexpr QMargins kInsets{12, 4, 12, 0};

    // `insets` is start, top, end, bottom.
    AppSearchField(const QString& hint, std::function<void(const QString&)> onChanged,
                   std::function<void(const QString&)> onSubmitted = {}, QMargins insets = kInsets,
                   QWidget* parent = nullptr);

    // The text field itself (object name "searchField").
    QLineEdit* field() const { return _field; }
    QString text() const { return _field->text(); }
    // The hint shown while the field is empty, which also names it for assistive tools.
    void setHint(const QString& hint);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _edited(const QString& text);
    void _submitted();
    void _applyTextMargins();
    void _placeIcon();

    std::function<void(const QString&)> _onChanged;
    std::function<void(const QString&)> _onSubmitted;
    QMargins _insets;
    QLineEdit* _field;
    AppIconView* _icon;
};

} // namespace quorvel
