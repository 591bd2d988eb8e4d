#pragma once

#include <QWidget>

class QVariantAnimation;

namespace quorvel {

class HomeShellHost;
class NavTile;
class ProviderScope;

// The narrow layout's drawer: it slides in from the start side over a dimmed shell. Header, the
// entries the feature switches allow (read when it opens), "Sign Out" (without asking) and the footer.
class HomeDrawer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPanelWidth = 304;

    HomeDrawer(ProviderScope& scope, HomeShellHost* shell, QWidget* overlaid);

    void open();
    void close();
    bool isOpen() const { return !isHidden(); }
    // The entry of "Meetings" ("meetings"), a side screen (its key), or "signOut"; null when not shown.
    NavTile* entry(const QString& key) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void _build();
    void _placePanel();
    void _choose(const QString& key);

    ProviderScope& _scope;
    HomeShellHost* _shell;
    QWidget* _panel = nullptr;
};

} // namespace quorvel
