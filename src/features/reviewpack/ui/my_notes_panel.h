#pragma once

#include "core/pack/pack_annotation.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QStackedWidget;
class QVBoxLayout;
class QPushButton;

namespace quorvel {

class AppSearchField;
class ReviewPackRepository;

struct MyNotesParams {
    std::shared_ptr<ReviewPackRepository> repository;
    QString meetingId;
    // The opened document, empty when none.
    QString documentArchiveId;
    // New notes go on this page.
    int page = 0;
    std::function<void(int)> onGoToPage;
};

// The user's private text notes on the opened pack: search, add, edit, delete, and a tap that goes to the
// note's page. Writes the server cannot take for lack of a connection wait in the offline queue and show
// from it; any other refusal says "Failed: {0}" and keeps the panel as it was.
class MyNotesPanel : public QWidget {
    Q_OBJECT
public:
    explicit MyNotesPanel(MyNotesParams params, QWidget* parent = nullptr);

    const QList<PackAnnotation>& notes() const { return _notes; }
    bool isLoading() const { return _loading; }
    const QString& search() const { return _search; }
    AppSearchField* searchField() const { return _searchField; }
    QPushButton* addButton() const { return _addButton; }
    // Counts finished reloads, so tests can wait for the one they started.
    int reloads() const { return _reloads; }

    QCoro::Task<> _reload();
    QCoro::Task<> _add();
    QCoro::Task<> _edit(PackAnnotation note);
    QCoro::Task<> _delete(PackAnnotation note);
    // "Type your note…", up to 5 lines, "Save": the text, or none when cancelled.
    QCoro::Task<std::optional<QString>> _prompt(QString title, QString initial = {});

private:
    // Runs one write; false (after "Failed: {0}") when the server refused it.
    QCoro::Task<bool> _write(std::function<QCoro::Task<>()> write);
    void _showNotes();

    MyNotesParams _params;
    QList<PackAnnotation> _notes;
    bool _loading = true;
    QString _search;
    int _reloads = 0;
    AppSearchField* _searchField;
    QPushButton* _addButton;
    QStackedWidget* _body;
    QWidget* _list;
    QVBoxLayout* _rows;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);

public:
    ~MyNotesPanel() override;
};

} // namespace quorvel
