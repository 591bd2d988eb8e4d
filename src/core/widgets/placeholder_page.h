#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QPushButton;

namespace quorvel {

class KitText;
class ProviderScope;

// A stand-in for a page whose screen is still to be built: its title, a note saying what will come
// here, and at most one action (so a demo session can still leave the page). The note is for the
// people building the application and stays English; the title and the action go through the text
// lookup and follow the language.
class PlaceholderPage : public QWidget {
    Q_OBJECT
public:
    struct Action {
        QString englishLabel;
        std::function<void()> run;
    };

    PlaceholderPage(ProviderScope& scope, QString englishTitle, QString note,
                    std::optional<Action> action = {}, QWidget* parent = nullptr);

    QString title() const;
    QString note() const;
    QPushButton* actionButton() const { return _button; }

private:
    void _retranslate();

    QString _englishTitle;
    std::optional<Action> _action;
    KitText* _title;
    KitText* _note;
    QPushButton* _button = nullptr;
};

// The body of a full page that stands in for a screen still to be built: its note, centred.
QWidget* placeholderNote(const QString& note);

} // namespace quorvel
