#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace quorvel {

// F5 on a page, or on any of its children that leaves the key unused, loads the page again: the
// desktop's counterpart of pulling a touch list down. The filter lives as long as the page.
class ReloadKey : public QObject {
    Q_OBJECT
public:
    static void install(QWidget* page, std::function<void()> reload);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ReloadKey(QWidget* page, std::function<void()> reload);

    std::function<void()> _reload;
};

} // namespace quorvel
