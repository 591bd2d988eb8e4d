#pragma once

#include <QWidget>

namespace quorvel {

class PlaceholderPage;
class ProviderScope;

// The signed-in member's home: the frame through which every feature is reached.
//
// Until the shell is built, a page that says so and lets the member sign out.
class HomeShell : public QWidget {
    Q_OBJECT
public:
    explicit HomeShell(ProviderScope& scope, QWidget* parent = nullptr);

    PlaceholderPage* page() const { return _page; }

private:
    PlaceholderPage* _page;
};

} // namespace quorvel
