#pragma once

#include <QWidget>

namespace quorvel {

class KitScrollArea;

// A page for people to look at every element of the shared kit, the file type icons, the page guide's
// card, the asynchronous states and the help pages, switching between light and dark and between
// English and Arabic. Shown by the demo build only, never from the product's navigation. Put it on a
// navigator (a PageStack) so that its help buttons can open the help pages.
class KitGalleryScreen : public QWidget {
    Q_OBJECT
public:
    explicit KitGalleryScreen(QWidget* parent = nullptr);

    // Puts the appearance and language in force for the whole application and rebuilds the page.
    void setVariant(bool dark, bool arabic);
    bool isDark() const { return _dark; }
    bool isArabic() const { return _arabic; }

    // The scrolling area and the full content inside it.
    KitScrollArea* scrollArea() const { return _scroll; }
    QWidget* content() const;
    // The height the page needs at `width` to show all of its content without scrolling.
    int fullHeight(int width) const;

private:
    void _rebuild();
    QWidget* _buildContent();

    bool _dark = false;
    bool _arabic = false;
    QWidget* _page = nullptr;
    KitScrollArea* _scroll = nullptr;
};

} // namespace quorvel
