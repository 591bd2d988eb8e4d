#pragma once

#include "core/network/signalr/deferred.h"
#include "core/pack/annotation_data.h"
#include "core/pack/pack_annotation.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class ProviderScope;
class ReviewPackRepository;

// A change that creates one annotation on the server: the created record, or none when nothing was
// created. It sends the same annotation each time it runs (undo and redo run it again).
using AnnotationCreator = std::function<QCoro::Task<std::optional<PackAnnotation>>()>;

// Where the reader's annotations belong.
struct PackAnnotationTarget {
    QString meetingId;
    // The opened document's id, empty before one is opened.
    QString documentId;
    // Annotations are agenda-review feedback.
    bool reviewFeedback = false;
};

// The opened pack's annotations, the author filter the pages show them through, and the changes sent to
// the server: one change at a time under the busy state, each followed by reading the list again.
class PackAnnotationStore : public QObject {
    Q_OBJECT
public:
    PackAnnotationStore(ProviderScope& scope, std::function<PackAnnotationTarget()> target,
                        QObject* parent = nullptr);
    ~PackAnnotationStore() override;

    // Ends the work under way: creations still waiting end without running.
    void stop();

    const QList<PackAnnotation>& annotations() const { return _annotations; }
    // The list a load read; nothing is signalled (the loader shows the reader itself).
    void setAnnotations(QList<PackAnnotation> annotations) { _annotations = std::move(annotations); }
    bool hasPrivate() const;
    const std::shared_ptr<ReviewPackRepository>& repository() const { return _repository; }
    PackAnnotationTarget target() const { return _target(); }
    // The signed-in user's trimmed full name, empty when nobody is signed in.
    QString myName() const;

    // "all", "mine" or an author's trimmed name.
    const QString& filter() const { return _filter; }
    void setFilter(const QString& filter);
    // Whether the pages show `annotation` through the filter.
    bool shows(const PackAnnotation& annotation) const;

    bool isBusy() const { return _busy; }
    // Runs `change` as one annotation change. While another runs it is dropped, or with `wait` it runs
    // after the changes already waiting. A failure shows "Failed: {0}".
    QCoro::Task<> runChange(std::function<QCoro::Task<>()> change, bool wait);
    // Runs one change at a time: a change started while another runs is dropped. Completes when the
    // change has finished or was dropped.
    QCoro::Task<> guard(std::function<QCoro::Task<>()> change);
    // Runs `change` after the changes already waiting, then reads the annotations again.
    QCoro::Task<> runAndReload(std::function<QCoro::Task<>()> change);
    // Reads the opened pack's annotations again; a failure keeps the list shown.
    QCoro::Task<> reload();
    // A creator that sends this annotation of the opened pack.
    AnnotationCreator creator(int page, QString type, AnnotationData data, bool shared, QRectF box,
                              QString noteText = {}) const;
    QCoro::Task<> deleteAnnotation(PackAnnotation annotation);
    // Sends the annotation whole with these values (its own box when `box` is none), under the busy
    // guard, then reloads the list.
    QCoro::Task<> update(PackAnnotation annotation, AnnotationData data, bool shared, QString noteText,
                         std::optional<QRectF> box = std::nullopt);

Q_SIGNALS:
    // The busy state or the list changed: the reader shows itself again.
    void changed();
    // The list was read again or the filter changed: the pages draw it.
    void listChanged();

private:
    ProviderScope& _scope;
    std::function<PackAnnotationTarget()> _target;
    std::shared_ptr<ReviewPackRepository> _repository;
    QList<PackAnnotation> _annotations;
    QString _filter = QStringLiteral("all");
    bool _busy = false;
    // Creations waiting for the change that runs, in order.
    QList<Deferred<void>> _waiting;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace quorvel
