#pragma once

#include "core/widgets/page_scaffold.h"
#include "features/documents/doc_contents.h"

#include <QList>
#include <QString>

#include <optional>

class QHBoxLayout;
class QVBoxLayout;

namespace quorvel {

class AsyncValueWidget;
class ProviderScope;
class ProviderSubscription;
template <class T> class AsyncValue;

// One folder on the way down from the library root.
struct DocCrumb {
    QString id;
    QString name;
};

// What both library pickers share: a breadcrumb path from the library root, one folder level at a
// time read through the library's listing cache, and the listing with a spinner, or the error with
// "Retry". The path lives only while the page is open; every picker starts at the root.
class DocPickerBase : public PageScaffold {
    Q_OBJECT
public:
    const QList<DocCrumb>& path() const { return _path; }
    // The id of the folder shown; empty for the root.
    QString current() const { return _path.last().id; }
    AsyncValueWidget* listing() const { return _listing; }

    // Shows a folder below the present one.
    void open(const QString& id, const QString& name);
    // Shows crumb `index`, dropping every crumb after it.
    void cutTo(int index);

protected:
    DocPickerBase(ProviderScope& scope, const QString& title, QWidget* parent);
    // The layout under the title bar, for the page's own rows around the breadcrumb and the listing.
    QVBoxLayout* column() const { return _column; }
    QWidget* breadcrumb() const { return _crumbs; }
    // Builds the listing of the folder shown.
    virtual QWidget* _buildListing(const DocContents& contents) = 0;
    // Called after the folder shown has changed.
    virtual void _moved() {}
    // Shows the present listing again (a filter changed).
    void rebuild();
    // Starts watching the root's listing; the page calls it once its own widgets are built.
    void start();

private:
    void _watch();
    void _showListing(const AsyncValue<DocContents>& contents);
    void _buildCrumbs();

    ProviderScope& _scope;
    QList<DocCrumb> _path;
    QVBoxLayout* _column;
    QWidget* _crumbs;
    QHBoxLayout* _crumbRow;
    AsyncValueWidget* _listing;
    ProviderSubscription* _subscription = nullptr;
    std::optional<DocContents> _last;
};

} // namespace quorvel
