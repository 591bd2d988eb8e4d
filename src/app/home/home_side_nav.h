#pragma once

#include "core/widgets/app_glyph.h"

#include <QAbstractButton>
#include <QWidget>

namespace quorvel {

class HomeShellHost;
class KitText;
class ProviderScope;

// One entry of the side navigation or the drawer: icon and label; selected, it is highlighted with a
// bold label.
class NavTile : public QAbstractButton {
    Q_OBJECT
public:
    NavTile(AppGlyph icon, const QString& label, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return _selected; }
    void setDestructive(bool destructive);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppGlyph _icon;
    bool _selected = false;
    bool _destructive = false;
};

// The wide layout's navigation: brand and user header, the company card when there is a choice of
// companies, and the entries that the feature switches allow.
class SideNav : public QWidget {
    Q_OBJECT
public:
    SideNav(ProviderScope& scope, HomeShellHost* shell, QWidget* parent = nullptr);

    // The tile of a section ("section" + index) or of a side screen (its key), or null.
    NavTile* tile(const QString& name) const;
    // The company card, or null when it is not shown.
    QWidget* companyCard() const;

    // Highlights the entry of the open side screen, else of the selected section.
    void highlight(int section, const QString& sideKey);

private:
    void _showCompanies();

    ProviderScope& _scope;
    HomeShellHost* _shell;
    QWidget* _companyCard;
    KitText* _companyName;
    QWidget* _companyButton;
};

// The icons of the sections and side screens.
AppGlyph sectionIcon(int section);
AppGlyph sideScreenIcon(const QString& key);

} // namespace quorvel
