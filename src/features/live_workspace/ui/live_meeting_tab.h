#pragma once

#include "features/live_workspace/live_cockpit_model.h"
#include "features/live_workspace/ui/laser_layer.h"
#include "features/reviewpack/review_pack_bundle.h"
#include "features/reviewpack/review_pack_params.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QScrollArea;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;

namespace quorvel {

class IntNotifier;
class LiveWorkspaceController;
class ProviderScope;

// The main pane of the live cockpit. While a document is shown: the embedded pack reader (keyed by the
// document, so another document gets a fresh reader) with the pointer layer over it and the document
// bar below. Otherwise a refreshable list: the no-document card with a presenter's first actions.
//
// The tab owns what the reader shares with it (the page notifiers and the callbacks the reader fills)
// and outlives the reader.
class LiveMeetingTab : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBarHeight = 54;
    static constexpr int kBarIconSize = 18;

    LiveMeetingTab(ProviderScope& scope, LiveWorkspaceController* controller, QWidget* parent = nullptr);
    ~LiveMeetingTab() override;

    // Brings the pane up to date with the controller's state and the cockpit's inputs.
    void render(const DocumentBarInputs& bar);

    // The reader's callbacks, which the cockpit's menu runs.
    ReviewPackController& packController() { return *_packController; }
    // The embedded reader while a document is shown, else null.
    QWidget* reader() const { return _reader; }
    // The area the reader fills; the pointer layer lies over it exactly.
    QWidget* readerArea() const { return _readerArea; }
    bool showsDocument() const;
    QWidget* documentBar() const { return _bar; }
    // The bar's buttons as last built.
    const QList<DocumentBarButton>& barButtons() const { return _barButtons; }
    QToolButton* barButton(const QString& id) const;
    // What a resolution-vote link of the reader opens.
    void setVoteLinkHandler(std::function<void(const QString&)> handler) { _voteLink = std::move(handler); }
    // The pointer layer over the reader while the workspace has a pointer channel.
    LaserLayer* laserLayer() const { return _laserLayer; }

Q_SIGNALS:
    // A bar button the cockpit carries out (agenda, assign, add file, the laser policy).
    void barAction(const QString& id);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _renderDocument(const LiveSnapshot& snapshot, const DocumentBarInputs& bar);
    void _renderList(const DocumentBarInputs& bar);
    void _dropReader();
    void _renderBar(const QList<DocumentBarButton>& buttons);
    void _runBar(const QString& id);
    QWidget* _noDocCard(const LiveSnapshot* snapshot, const DocumentBarInputs& bar);
    void _refresh();
    void _syncSignals();
    // What the reader is given, for the state now.
    ReviewPackParams _readerParams(const LiveSnapshot& snapshot) const;

    ProviderScope& _scope;
    LiveWorkspaceController* _controller;
    std::unique_ptr<ReviewPackController> _packController;
    IntNotifier* _followPage;
    IntNotifier* _reFollow;
    IntNotifier* _goToPage;
    IntNotifier* _reloadAnnotations;
    IntNotifier* _reloadPack;
    int _seenFollowPage = 0;
    int _seenReFollow = 0;
    int _seenReloadAnnotations = 0;
    int _seenReloadPack = 0;

    QStackedLayout* _views;
    QWidget* _documentView;
    QWidget* _readerArea;
    QVBoxLayout* _readerLayout;
    QPointer<QWidget> _reader;
    QPointer<LaserLayer> _laserLayer;
    QString _readerKey;
    bool _readerAnnotating = false;
    bool _readerController = false;
    QScrollArea* _barScroll;
    QWidget* _bar;
    QList<DocumentBarButton> _barButtons;
    QWidget* _listView;
    QVBoxLayout* _cards;
    QWidget* _card = nullptr;
    QString _cardKey;
    std::function<void(const QString&)> _voteLink;
};

} // namespace quorvel
