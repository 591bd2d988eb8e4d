/*
 * Exercises the provider container, its scopes, notifiers and overrides through small providers,
 * many of whose bodies record their runs in a shared probe. The provider objects are constants
 * used by many tests, while the values live in the ProviderContainer or ProviderScope that a test
 * creates, so a fresh container starts from the initial values again. Slow bodies park on a
 * Pending that the test resolves or fails by hand, which fixes the order of completion without
 * timers. Auto-dispose becomes visible after processEvents() has let the event loop turn. main()
 * doubles as a child process for the wrong-thread case.
 */
#include "core/config/shared_preferences_provider.h"
#include "core/platform/error_hooks.h"
#include "core/platform/preference_store.h"
#include "core/state/providers.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <coroutine>
#include <thread>

using namespace quorvel;
using namespace Qt::StringLiterals;

namespace {

// A result a provider body waits for until the test hands it over. The awaiter only points at the
// shared state: g++ 12 copies awaiters that await_transform hands back by reference.
class Pending {
public:
    // The value is stored before resuming, because the waiting body runs on inside resume() and
    // reads it at once. With nobody waiting yet, the value stays and a later wait() completes
    // without suspending.
    void resolve(int value)
    {
        _state->value = value;
        resume();
    }
    // The body sees this as an exception thrown by its co_await. Passing the exception pointer
    // along keeps the concrete type, which the errorIs checks rely on.
    void fail(std::exception_ptr error)
    {
        _state->error = std::move(error);
        resume();
    }

    // The awaiter shares ownership of the state, so the state lives as long as either side needs
    // it.
    auto wait() const { return Awaiter{_state}; }

private:
    // There is one slot for a waiter, so a Pending serves a single suspended coroutine at a time.
    struct State {
        std::optional<int> value;
        std::exception_ptr error;
        std::coroutine_handle<> waiter;
    };
    struct Awaiter {
        std::shared_ptr<State> state;
        // When the outcome came before the co_await, no handle is stored and the body goes
        // straight on.
        bool await_ready() const noexcept { return state->value || state->error; }
        void await_suspend(std::coroutine_handle<> waiter) const { state->waiter = waiter; }
        int await_resume() const
        {
            // The error is looked at first, since the value is empty after fail() and must not be
            // dereferenced.
            if (state->error)
                std::rethrow_exception(state->error);
            return *state->value;
        }
    };

    void resume()
    {
        // The slot is emptied before resuming, because the coroutine may run to its end inside the
        // call. A repeated resolve() then finds no handle and cannot resume a finished coroutine.
        if (auto waiter = std::exchange(_state->waiter, nullptr))
            waiter.resume();
    }

    std::shared_ptr<State> _state = std::make_shared<State>();
};

// A type of its own lets the tests prove that the exception keeps its type on the way through
// providers, futures and AsyncValue.
class AccessDenied : public std::runtime_error {
public:
    AccessDenied() : std::runtime_error("No access") {}
};

// What the bodies below did, reset before each test.
struct Probe {
    // Runs and disposals are counted under the name given to built(). QHash inserts zero for an
    // unknown name, so a test may compare a body that never ran with 0.
    QHash<QString, int> builds;
    QHash<QString, int> disposals;
    // Holds one entry per run of a slow body, in starting order: index 0 is the first computation,
    // index 1 the one started after an invalidate.
    std::vector<std::shared_ptr<Pending>> pendings;
    // Raised only past the ref.read() that follows the await, so a stale computation leaves it
    // unchanged.
    int continuedAfterAwait = 0;
};
Probe probe;

// Bodies call this first, before a watch or a throw can end them, so a failing run is counted as
// well. The callback copies the name because it runs long after this call has returned.
void built(const QString& name, Ref& ref)
{
    ++probe.builds[name];
    ref.onDispose([name] { ++probe.disposals[name]; });
}

// The initial values are far enough apart to show which provider a result came from: 1 leads back
// to the counter, 100 to the other one.
const StateProvider<int> counterProvider([](Ref&) { return 1; });
const StateProvider<int> otherProvider([](Ref&) { return 100; });
const StateProvider<bool> useOtherProvider([](Ref&) { return false; });

const Provider<int> doubledProvider([](Ref& ref) {
    built(u"doubled"_s, ref);
    return ref.watch(counterProvider) * 2;
});

// Takes the counter with read, which makes no dependency, so the value stays as it was at build
// time.
const Provider<int> readOnceProvider([](Ref& ref) {
    built(u"readOnce"_s, ref);
    return ref.read(counterProvider);
});

// Points to the list of the latest run. Each run replaces it, so a test can keep the earlier list
// and compare the two.
std::shared_ptr<QList<int>> heardValues;
const Provider<int> listeningProvider([](Ref& ref) {
    built(u"listening"_s, ref);
    heardValues = std::make_shared<QList<int>>();
    // Capturing the pointer's value ties the listener to its own run. If the lambda used the
    // global instead, a listener left over from an old run would write into the newest list and go
    // unnoticed.
    ref.listen(counterProvider, [values = heardValues](int value) { values->append(value); });
    return 0;
});

// Has the same body as keptCounterProvider apart from the probe name, so a difference in lifetime
// comes from the autoDispose flag alone.
const Provider<int> autoCounterProvider(autoDispose, [](Ref& ref) {
    built(u"autoCounter"_s, ref);
    return ref.watch(counterProvider);
});

// Its dependencies change with the flag: while it is false the value comes from
// autoCounterProvider, once it is true from otherProvider, and the branch not taken is not watched
// in that run.
const Provider<int> switchingProvider([](Ref& ref) {
    built(u"switching"_s, ref);
    if (ref.watch(useOtherProvider))
        return ref.watch(otherProvider);
    return ref.watch(autoCounterProvider);
});

const Provider<int> keptCounterProvider([](Ref& ref) {
    built(u"keptCounter"_s, ref);
    return ref.watch(counterProvider);
});

// The key is part of the probe name, so builds can be counted for each family member.
const Provider<QString>::Family<QString> greetingProvider([](Ref& ref, const QString& name) {
    built(u"greeting:"_s + name, ref);
    return u"Hello "_s + name;
});

// The body runs up to its co_await as soon as the computation starts, so the new Pending is
// already in the probe when listen() or invalidate() returns to the test.
const FutureProvider<int> slowProvider([](Ref& ref) -> QCoro::Task<int> {
    built(u"slow"_s, ref);
    auto pending = std::make_shared<Pending>();
    probe.pendings.push_back(pending);
    const int value = co_await pending->wait();
    // Only a current computation gets here: a stale one stops at its ref.
    ref.read(counterProvider);
    ++probe.continuedAfterAwait;
    co_return value;
});

// The auto-dispose twin of slowProvider, used to make a computation stale by disposal instead of
// by invalidation.
const FutureProvider<int> slowAutoProvider(autoDispose, [](Ref& ref) -> QCoro::Task<int> {
    built(u"slowAuto"_s, ref);
    auto pending = std::make_shared<Pending>();
    probe.pendings.push_back(pending);
    const int value = co_await pending->wait();
    ref.read(counterProvider);
    ++probe.continuedAfterAwait;
    co_return value;
});

// Watching the future both awaits the result and makes a dependency, so a new run of slowProvider
// starts a new run here. The added 1000 tells this value from the awaited one: 5 becomes 1005.
const FutureProvider<int> feedProvider([](Ref& ref) -> QCoro::Task<int> {
    built(u"feed"_s, ref);
    const int invitations = co_await ref.watch(slowProvider.future);
    co_return invitations + 1000;
});

// All ids count under the same probe name, so the number is the sum over the members.
const FutureProvider<QString>::Family<int> detailProvider([](Ref& ref, int id) -> QCoro::Task<QString> {
    built(u"detail"_s, ref);
    const int base = co_await ref.watch(slowProvider.future);
    co_return QString::number(base + id);
});

// The second member is watched only after the first has delivered, so that dependency is added in
// the middle of the run, after a suspension if the first was still loading.
const FutureProvider<QString> detailPairProvider([](Ref& ref) -> QCoro::Task<QString> {
    const QString first = co_await ref.watch(detailProvider(1).future);
    const QString second = co_await ref.watch(detailProvider(2).future);
    co_return first + u"+"_s + second;
});

// The watch comes before the throw, so even a failed run depends on the counter. That is how
// setting the counter to 0 brings the provider back.
const Provider<int> failingProvider([](Ref& ref) -> int {
    built(u"failing"_s, ref);
    if (ref.watch(counterProvider) > 0)
        throw AccessDenied();
    return 0;
});

// The co_return is never reached, but it makes the lambda a coroutine. Without it the exception
// would leave the call itself instead of being carried by the task.
const FutureProvider<int> failingFutureProvider([](Ref&) -> QCoro::Task<int> {
    throw AccessDenied();
    co_return 0;
});

// Does not catch anything, so an error below passes through the watch. With the counter at 0 the
// value is 0 + 1 = 1.
const Provider<int> aboveFailingProvider([](Ref& ref) { return ref.watch(failingProvider) + 1; });

// A rebuild replaces the state, increments included: 10 grows to 11, and setting the counter to 3
// then gives 30, not 31.
class Counter : public Notifier<int> {
public:
    int build() override
    {
        built(u"counterNotifier"_s, ref());
        return ref().watch(counterProvider) * 10;
    }
    void increment() { setState(state() + 1); }
};
const NotifierProvider<Counter> counterNotifierProvider;

// The state begins with the owner's name, so a list shows which key its object was made for.
class Tally : public Notifier<QStringList> {
public:
    explicit Tally(QString owner) : _owner(std::move(owner)) {}
    QStringList build() override { return {_owner}; }
    // Makes a new list and passes it through setState() instead of changing the current one in
    // place.
    void add(const QString& item) { setState(state() + QStringList{item}); }

private:
    QString _owner;
};
// Called with the key to make the notifier. Returning a unique_ptr hands its ownership to the
// caller.
const NotifierProvider<Tally>::Family<QString> tallyProvider(autoDispose, [](Ref&, const QString& owner) {
    return std::make_unique<Tally>(owner);
});

// A screen-like widget that shows one value.
class ValueView : public QWidget {
public:
    // The reference is bound in the initializer list because watch() calls _show() with the
    // current value before the constructor ends. The list must outlive the view.
    ValueView(ProviderScope& scope, QList<int>& shown) : _shown(shown)
    {
        scope.watch(this, autoCounterProvider, &ValueView::_show);
    }

private:
    void _show(int value) { _shown.append(value); }

    QList<int>& _shown;
};

// A child whose own teardown changes the counter, as a page's parts may on their way out.
class ChangesCounterOnTeardown : public QObject {
public:
    ChangesCounterOnTeardown(ProviderScope& scope, QObject* parent) : QObject(parent), _scope(scope) {}
    // Runs while the parent is being destroyed, since Qt deletes children as part of the parent's
    // destruction. The scope must therefore outlive the parent.
    ~ChangesCounterOnTeardown() override { _scope.read(counterProvider.notifier).set(99); }

private:
    ProviderScope& _scope;
};

// The awaited work either delivers `value` or fails with access denied.
void addOutcomeRows()
{
    // QFETCH looks a column up by name and type, so a test using these rows has to fetch a bool
    // called fails.
    QTest::addColumn<bool>("fails");
    QTest::newRow("data") << false;
    QTest::newRow("error") << true;
}

// Completes the work synchronously: the waiting body has already run on when this returns, so the
// caller can check the new state without turning the event loop.
void finish(Pending& pending, bool fails, int value)
{
    if (fails)
        pending.fail(std::make_exception_ptr(AccessDenied()));
    else
        pending.resolve(value);
}

// The body of the child process. The first read, on the creating thread, has to work, so that the
// thread is the only difference in the second. Returning 0 means that nothing stopped the second
// read, which the parent counts as a failure.
int useFromOtherThread(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ProviderContainer container;
    container.read(counterProvider);
    std::thread other([&container] { container.read(counterProvider); });
    // Without the join, destroying the running std::thread would end the process by itself, and
    // the crash would prove nothing about the container.
    other.join();
    return 0;
}

} // namespace

class ProvidersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Qt Test calls init() before each test function and each data row. Assigning a new Probe
        // also lets go of the Pending objects left by the case before.
        probe = {};
        heardValues.reset();
    }

    void watchRecomputesOnChange()
    {
        ProviderContainer container;
        QCOMPARE(container.read(doubledProvider), 2);
        container.read(counterProvider.notifier).set(5);
        QCOMPARE(container.read(doubledProvider), 10);
        QCOMPARE(probe.builds[u"doubled"_s], 2);

        // With a listener the recompute happens at once and the listener hears the new value.
        QList<int> heard;
        // Listening does not deliver the current 10, so the list starts with the next change.
        auto subscription = container.listen(doubledProvider, [&heard](int value) { heard.append(value); });
        // The counter goes from 5 to 6, so the listener hears 12. The third build is checked
        // without a read in between, which proves that the listener alone caused it.
        container.read(counterProvider.notifier).update([](int v) { return v + 1; });
        QCOMPARE(heard, QList<int>{12});
        QCOMPARE(probe.builds[u"doubled"_s], 3);
    }

    void readDoesNotSubscribe()
    {
        ProviderContainer container;
        QCOMPARE(container.read(readOnceProvider), 1);
        container.read(counterProvider.notifier).set(7);
        // The counter is 7 by now, yet the stored 1 comes back and the body has still run once.
        QCOMPARE(container.read(readOnceProvider), 1);
        QCOMPARE(probe.builds[u"readOnce"_s], 1);
    }

    void listenFiresWithoutRecompute()
    {
        ProviderContainer container;
        container.read(listeningProvider);
        container.read(counterProvider.notifier).set(2);
        container.read(counterProvider.notifier).set(3);
        QCOMPARE(*heardValues, (QList<int>{2, 3}));
        QCOMPARE(probe.builds[u"listening"_s], 1);

        // A recompute ends the old listening; only the new one hears later changes.
        auto firstHeard = heardValues;
        // The read after the invalidate runs the body again, which swaps heardValues for a new
        // list. The 4 must land there and leave the first list at 2 and 3.
        container.invalidate(listeningProvider);
        container.read(listeningProvider);
        container.read(counterProvider.notifier).set(4);
        QCOMPARE(*firstHeard, (QList<int>{2, 3}));
        QCOMPARE(*heardValues, QList<int>{4});
    }

    void dependencyEdgesAreDroppedWhenBodyStopsWatching()
    {
        ProviderContainer container;
        // The subscription has to stay in scope: it keeps the provider active, so the changes
        // below recompute it without a read.
        auto subscription = container.listen(switchingProvider, [](int) {});
        QCOMPARE(container.read(switchingProvider), 1);
        QVERIFY(container.exists(autoCounterProvider));

        // The second build takes the other branch and gives 100. From then on nothing watches
        // autoCounterProvider.
        container.read(useOtherProvider.notifier).set(true);
        QCOMPARE(container.read(switchingProvider), 100);
        QCOMPARE(probe.builds[u"switching"_s], 2);

        // No longer watched: a change there does not recompute, and the auto-dispose provider goes.
        container.read(counterProvider.notifier).set(9);
        QCOMPARE(probe.builds[u"switching"_s], 2);
        // Disposal is put off to the event loop, so the provider's absence can be checked only
        // after a turn.
        QCoreApplication::processEvents();
        QVERIFY(!container.exists(autoCounterProvider));
        QCOMPARE(probe.disposals[u"autoCounter"_s], 1);

        // The dependency gained in the second build works: the third build happens before the
        // value is read.
        container.read(otherProvider.notifier).set(101);
        QCOMPARE(probe.builds[u"switching"_s], 3);
        QCOMPARE(container.read(switchingProvider), 101);
    }

    void familyKeysAreSeparate()
    {
        ProviderContainer container;
        const QString ada = u"Ada"_s;
        QCOMPARE(container.read(greetingProvider(ada)), u"Hello Ada"_s);
        QCOMPARE(container.read(greetingProvider(u"Grace"_s)), u"Hello Grace"_s);
        // Keys compare by value, not by object.
        QCOMPARE(container.read(greetingProvider(QString(u"Ada"_s))), u"Hello Ada"_s);
        QCOMPARE(probe.builds[u"greeting:Ada"_s], 1);

        // Invalidating one member rebuilds that member only: Ada goes to 2 builds while Grace
        // stays at 1.
        container.invalidate(greetingProvider(u"Ada"_s));
        container.read(greetingProvider(u"Ada"_s));
        container.read(greetingProvider(u"Grace"_s));
        QCOMPARE(probe.builds[u"greeting:Ada"_s], 2);
        QCOMPARE(probe.builds[u"greeting:Grace"_s], 1);

        // Invalidating the family itself reaches both members: Ada goes to 3 builds, Grace to 2.
        container.invalidate(greetingProvider);
        container.read(greetingProvider(u"Ada"_s));
        container.read(greetingProvider(u"Grace"_s));
        QCOMPARE(probe.builds[u"greeting:Ada"_s], 3);
        QCOMPARE(probe.builds[u"greeting:Grace"_s], 2);
    }

    void autoDisposeAfterLastListener_data()
    {
        QTest::addColumn<bool>("autoDisposed");
        QTest::addColumn<bool>("resubscribeInSameTurn");
        QTest::addColumn<int>("expectedDisposals");
        QTest::addColumn<int>("expectedBuilds");
        // One build is expected in each row. In the middle row the second listener arrives before
        // the loop turns, so it finds the existing value instead of causing a new build.
        QTest::newRow("last listener gone") << true << false << 1 << 1;
        QTest::newRow("rebuilt in the same turn") << true << true << 0 << 1;
        QTest::newRow("kept alive") << false << false << 0 << 1;
    }

    void autoDisposeAfterLastListener()
    {
        QFETCH(bool, autoDisposed);
        QFETCH(bool, resubscribeInSameTurn);
        QFETCH(int, expectedDisposals);
        QFETCH(int, expectedBuilds);
        const Provider<int>& provider = autoDisposed ? autoCounterProvider : keptCounterProvider;
        const QString name = autoDisposed ? u"autoCounter"_s : u"keptCounter"_s;

        ProviderContainer container;
        auto first = container.listen(provider, [](int) {});
        // Resetting the handle is what ends the subscription.
        first.reset();
        std::unique_ptr<ProviderSubscription> second;
        if (resubscribeInSameTurn)
            second = container.listen(provider, [](int) {});
        // Nothing is disposed within the turn.
        QVERIFY(container.exists(provider));
        QCoreApplication::processEvents();

        QCOMPARE(probe.disposals[name], expectedDisposals);
        QCOMPARE(container.exists(provider), expectedDisposals == 0);
        QCOMPARE(probe.builds[name], expectedBuilds);
    }

    // A plain read does not keep an auto-dispose provider: it goes in the next turn, and the
    // second read has to build it again.
    void autoDisposeAfterPlainRead()
    {
        ProviderContainer container;
        QCOMPARE(container.read(autoCounterProvider), 1);
        QCoreApplication::processEvents();
        QVERIFY(!container.exists(autoCounterProvider));
        QCOMPARE(container.read(autoCounterProvider), 1);
        QCOMPARE(probe.builds[u"autoCounter"_s], 2);
    }

    void refreshKeepsPreviousData_data() { addOutcomeRows(); }

    void refreshKeepsPreviousData()
    {
        QFETCH(bool, fails);
        ProviderContainer container;
        QList<AsyncValue<int>> seen;
        auto subscription =
            container.listen(slowProvider, [&seen](const AsyncValue<int>& v) { seen.append(v); });
        // This first loading state does not reach the listener, which is why the list ends up with
        // three entries: the value 1, the refresh, and its outcome.
        QVERIFY(container.read(slowProvider).isLoading());
        QVERIFY(!container.read(slowProvider).hasValue());

        probe.pendings.at(0)->resolve(1);
        QCOMPARE(container.read(slowProvider).value(), 1);
        QVERIFY(!container.read(slowProvider).isLoading());

        // The provider has a listener, so the second computation starts at once and the next line
        // finds its Pending without a read.
        container.invalidate(slowProvider);
        QCOMPARE(probe.pendings.size(), 2u);
        const AsyncValue<int> refreshing = container.read(slowProvider);
        QVERIFY(refreshing.isRefreshing());
        QCOMPARE(refreshing.value(), 1);

        finish(*probe.pendings.at(1), fails, 2);
        const AsyncValue<int> after = container.read(slowProvider);
        QVERIFY(!after.isLoading());
        QCOMPARE(after.hasError(), fails);
        QCOMPARE(after.errorIs<AccessDenied>(), fails);
        // A failed refresh carries the error and the earlier value together, so value() still
        // gives 1. Where there was no earlier value, as with failingFutureProvider, value() throws
        // instead.
        QCOMPARE(after.value(), fails ? 1 : 2);

        // The listener saw every state, and never an empty list in between.
        QCOMPARE(seen.size(), 3);
        QVERIFY(seen.at(0).hasValue() && !seen.at(0).isLoading());
        QVERIFY(seen.at(1).isRefreshing());
        QVERIFY(!seen.at(2).isLoading());
    }

    void staleAsyncResultIsDropped_data()
    {
        QTest::addColumn<bool>("disposeInsteadOfInvalidate");
        QTest::newRow("invalidated") << false;
        QTest::newRow("disposed") << true;
    }

    void staleAsyncResultIsDropped()
    {
        QFETCH(bool, disposeInsteadOfInvalidate);
        ProviderContainer container;
        const FutureProvider<int>& provider = disposeInsteadOfInvalidate ? slowAutoProvider : slowProvider;
        const QString name = disposeInsteadOfInvalidate ? u"slowAuto"_s : u"slow"_s;
        auto subscription = container.listen(provider, [](const AsyncValue<int>&) {});
        QCOMPARE(probe.pendings.size(), 1u);

        if (disposeInsteadOfInvalidate) {
            subscription.reset();
            QCoreApplication::processEvents();
            QVERIFY(!container.exists(provider));
        } else {
            container.invalidate(provider);
            QCOMPARE(probe.pendings.size(), 2u);
        }
        // Either way the abandoned computation has been disposed once before its result arrives.
        QCOMPARE(probe.disposals[name], 1);

        // The old body does wake up here, but it must end at its ref.read(), so the count after
        // the await stays 0.
        probe.pendings.at(0)->resolve(10);
        QCOMPARE(probe.continuedAfterAwait, 0);
        // The disposed provider has no second computation to check, and a read would start one.
        if (disposeInsteadOfInvalidate)
            return;
        // The late 10 was not taken over: the provider still waits for its second run, which
        // delivers 20.
        QVERIFY(container.read(provider).isLoading());
        QVERIFY(!container.read(provider).hasValue());

        probe.pendings.at(1)->resolve(20);
        QCOMPARE(container.read(provider).value(), 20);
        QCOMPARE(probe.continuedAfterAwait, 1);
    }

    void onDisposeRunsOnRecomputeAndDisposal()
    {
        {
            // The inner block destroys the container before the last check. The recompute gives
            // the first disposal of doubled, the end of the container the second.
            ProviderContainer container;
            container.read(doubledProvider);
            QCOMPARE(probe.disposals[u"doubled"_s], 0);
            container.read(counterProvider.notifier).set(2);
            container.read(doubledProvider);
            QCOMPARE(probe.disposals[u"doubled"_s], 1);

            auto subscription = container.listen(autoCounterProvider, [](int) {});
            subscription.reset();
            QCoreApplication::processEvents();
            QCOMPARE(probe.disposals[u"autoCounter"_s], 1);
        }
        QCOMPARE(probe.disposals[u"doubled"_s], 2);
    }

    void futureAwaitsAnother_data() { addOutcomeRows(); }

    void futureAwaitsAnother()
    {
        QFETCH(bool, fails);
        ProviderContainer container;
        auto subscription = container.listen(feedProvider, [](const AsyncValue<int>&) {});
        QVERIFY(container.read(feedProvider).isLoading());

        // The awaiting body finishes inside this call, so feedProvider can be read right after it:
        // 5 + 1000 = 1005, or the error.
        finish(*probe.pendings.at(0), fails, 5);
        const AsyncValue<int> feed = container.read(feedProvider);
        QVERIFY(!feed.isLoading());
        QCOMPARE(feed.hasError(), fails);
        // The same exception object travels on: the screen can still tell access denied apart.
        QCOMPARE(feed.errorIs<AccessDenied>(), fails);
        if (!fails)
            QCOMPARE(feed.value(), 1005);
        QCOMPARE(probe.builds[u"feed"_s], 1);

        // A new computation of the awaited provider starts a new one here.
        container.invalidate(slowProvider);
        QCOMPARE(probe.builds[u"feed"_s], 2);
        // Runs in the error row as well, showing that an earlier failure does not stick: 7 gives
        // 1007.
        probe.pendings.at(1)->resolve(7);
        QCOMPARE(container.read(feedProvider).value(), 1007);
    }

    void familyMemberAwaitsAnother()
    {
        ProviderContainer container;
        auto first = container.listen(detailProvider(1), [](const AsyncValue<QString>&) {});
        auto second = container.listen(detailProvider(2), [](const AsyncValue<QString>&) {});
        // Both members await the same run of slowProvider, so resolving one Pending completes
        // them: 40 + 1 and 40 + 2.
        probe.pendings.at(0)->resolve(40);
        QCOMPARE(container.read(detailProvider(1)).value(), u"41"_s);
        QCOMPARE(container.read(detailProvider(2)).value(), u"42"_s);
        QCOMPARE(probe.builds[u"detail"_s], 2);
        // Both futures already hold their results, so the pair is complete within this first read.
        QCOMPARE(container.read(detailPairProvider).value(), u"41+42"_s);

        auto pair = container.listen(detailPairProvider, [](const AsyncValue<QString>&) {});
        // The invalidation passes through two levels, from slowProvider to the members and on to
        // the pair, which keeps its old text while refreshing. The new base 50 then gives 51+52.
        container.invalidate(slowProvider);
        QVERIFY(container.read(detailPairProvider).isRefreshing());
        QCOMPARE(container.read(detailPairProvider).value(), u"41+42"_s);
        probe.pendings.at(1)->resolve(50);
        QCOMPARE(container.read(detailPairProvider).value(), u"51+52"_s);
    }

    void bodyErrorBecomesProviderError()
    {
        ProviderContainer container;
        QVERIFY_THROWS_EXCEPTION(AccessDenied, container.read(failingProvider));
        // The error of the provider below comes out here with its own type, not wrapped in
        // another.
        QVERIFY_THROWS_EXCEPTION(AccessDenied, container.read(aboveFailingProvider));

        // A widget cannot show an error value: it goes to the framework error hook instead.
        QStringList reported;
        // The new hook refers to a local list, so the earlier hook has to be put back before this
        // function ends.
        const auto previousHook = ErrorHooks::frameworkHook();
        ErrorHooks::setFrameworkHook(
            [&reported](const FrameworkErrorDetails& details) { reported.append(details.text); });
        QList<int> shown;
        // The last argument asks for the current state at once. That state is an error, so the
        // value callback is not called and the hook receives the text.
        auto subscription = container.listen(
            aboveFailingProvider, [&shown](int v) { shown.append(v); }, true);
        ErrorHooks::setFrameworkHook(previousHook);
        QCOMPARE(reported, QStringList{u"No access"_s});
        QVERIFY(shown.isEmpty());

        // With 0 the failing body returns normally, and the listener that was registered during
        // the failure hears the value 1.
        container.read(counterProvider.notifier).set(0);
        QCOMPARE(container.read(aboveFailingProvider), 1);
        QCOMPARE(shown, QList<int>{1});

        const AsyncValue<int> failed = container.read(failingFutureProvider);
        QVERIFY(!failed.isLoading());
        QVERIFY(failed.errorIs<AccessDenied>());
        // AccessDenied derives from std::runtime_error, so the check for an unrelated exception
        // type must say no.
        QVERIFY(!failed.errorIs<std::logic_error>());
        QVERIFY_THROWS_EXCEPTION(AccessDenied, failed.value());
    }

    void notifierOwnsItsState()
    {
        ProviderContainer container;
        QList<int> seen;
        auto subscription = container.listen(counterNotifierProvider, [&seen](int v) { seen.append(v); });
        QCOMPARE(container.read(counterNotifierProvider), 10);

        // The reference is used across a rebuild, which the address comparison below shows to be
        // allowed.
        Counter& counter = container.read(counterNotifierProvider.notifier);
        counter.increment();
        QCOMPARE(container.read(counterNotifierProvider), 11);
        QCOMPARE(seen, QList<int>{11});

        // Something build() watched changed: the same object builds again.
        container.read(counterProvider.notifier).set(3);
        QCOMPARE(&container.read(counterNotifierProvider.notifier), &counter);
        QCOMPARE(container.read(counterNotifierProvider), 30);
        QCOMPARE(seen, (QList<int>{11, 30}));
        QCOMPARE(probe.builds[u"counterNotifier"_s], 2);
    }

    void notifierFamilyKeepsOneObjectPerKey()
    {
        ProviderContainer container;
        auto ada = container.listen(tallyProvider(u"ada"_s), [](const QStringList&) {});
        auto bo = container.listen(tallyProvider(u"bo"_s), [](const QStringList&) {});
        container.read(tallyProvider(u"ada"_s).notifier).add(u"minutes"_s);
        QCOMPARE(container.read(tallyProvider(u"ada"_s)), (QStringList{u"ada"_s, u"minutes"_s}));
        QCOMPARE(container.read(tallyProvider(u"bo"_s)), QStringList{u"bo"_s});

        // Ends only ada's subscription. The listener on bo keeps that member through the turn.
        ada.reset();
        QCoreApplication::processEvents();
        QVERIFY(!container.exists(tallyProvider(u"ada"_s)));
        QVERIFY(container.exists(tallyProvider(u"bo"_s)));
    }

    void overrideReplacesBody_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("value") << 0 << u"Hi Ada"_s;
        QTest::newRow("body") << 1 << u"Hey Ada"_s;
        QTest::newRow("whole family") << 2 << u"Yo Ada"_s;
    }

    void overrideReplacesBody()
    {
        QFETCH(int, kind);
        QFETCH(QString, expected);
        std::vector<ProviderOverride> overrides;
        // The numbers match the data rows: 0 fixes the value of one key, 1 replaces the body of
        // one key, and 2 replaces the body for the whole family.
        if (kind == 0)
            overrides.push_back(greetingProvider(u"Ada"_s).overrideWithValue(u"Hi Ada"_s));
        else if (kind == 1)
            overrides.push_back(greetingProvider(u"Ada"_s).overrideWith([](Ref&) { return u"Hey Ada"_s; }));
        else
            overrides.push_back(
                greetingProvider.overrideWith([](Ref&, const QString& n) { return u"Yo "_s + n; }));
        ProviderContainer container(std::move(overrides));

        QCOMPARE(container.read(greetingProvider(u"Ada"_s)), expected);
        // No build under the real name proves that the original body did not run.
        QCOMPARE(probe.builds[u"greeting:Ada"_s], 0);
        // Other keys keep the real body unless the whole family is overridden.
        QCOMPARE(container.read(greetingProvider(u"Bo"_s)), kind == 2 ? u"Yo Bo"_s : u"Hello Bo"_s);
    }

    void overriddenDependencyFeedsWatchers()
    {
        // An asynchronous provider is overridden with a plain value and is complete from the
        // start, so its body makes no Pending. The synchronous one feeds its watcher: 21 * 2 = 42.
        ProviderContainer container({
            counterProvider.overrideWithValue(21),
            slowProvider.overrideWithValue(8),
        });
        QCOMPARE(container.read(doubledProvider), 42);
        QCOMPARE(container.read(slowProvider).value(), 8);
        QVERIFY(probe.pendings.empty());
    }

    void childScopeOverridesForSubtree()
    {
        ProviderScope root;
        QCOMPARE(root.read(counterProvider), 1);
        {
            // doubledProvider is overridden with its usual formula so that it is computed in the
            // subtree and sees the 4. A provider without an override, such as keptCounterProvider,
            // is computed in the parent and sees the parent's counter, 1.
            ProviderScope subtree(
                root, {counterProvider.overrideWithValue(4), doubledProvider.overrideWith([](Ref& ref) {
                           return ref.watch(counterProvider) * 2;
                       })});
            QCOMPARE(subtree.read(counterProvider), 4);
            QCOMPARE(subtree.read(doubledProvider), 8);
            // Not overridden here: shared with the parent, which sees its own values.
            QCOMPARE(subtree.read(keptCounterProvider), 1);
            QCOMPARE(root.read(doubledProvider), 2);

            subtree.read(counterProvider.notifier).set(5);
            QCOMPARE(subtree.read(doubledProvider), 10);
            QCOMPARE(root.read(counterProvider), 1);
        }
        QCOMPARE(root.read(keptCounterProvider), 1);
        // One build in total shows that the subtree used the parent's value instead of making its
        // own.
        QCOMPARE(probe.builds[u"keptCounter"_s], 1);
    }

    // Work that outlives its screen may reach a child scope only while that scope exists.
    void weakScopeOutlivesItsScope()
    {
        ProviderScope root;
        // Declared outside the block so that it outlives the subtree. It is optional because a
        // Weak is taken from an existing scope.
        std::optional<ProviderScope::Weak> weak;
        {
            ProviderScope subtree(
                root, {counterProvider.overrideWithValue(4), doubledProvider.overrideWith([](Ref& ref) {
                           return ref.watch(counterProvider) * 2;
                       })});
            weak = subtree.weak();
            QCOMPARE(weak->get(), &subtree);
            QCOMPARE(weak->get()->read(doubledProvider), 8);
            subtree.read(counterProvider.notifier).set(5);
            weak->invalidate(doubledProvider);
            QCOMPARE(subtree.read(doubledProvider), 10);
        }
        QCOMPARE(weak->get(), nullptr);
        weak->invalidate(doubledProvider); // the scope is gone: nothing happens
        // The parent's own value is untouched by the subtree's overrides: 1 * 2 = 2.
        QCOMPARE(root.read(doubledProvider), 2);
    }

    void sharedPreferencesNeedAnOverride()
    {
        ProviderContainer bare;
        try {
            bare.read(sharedPreferencesProvider);
            QFAIL("reading without an override must fail");
        } catch (const std::exception& e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                     u"sharedPreferencesProvider must be overridden in main()"_s);
        }

        // The directory is declared before the store and the container, so it is removed after
        // both are gone.
        QTemporaryDir dir;
        auto store = std::make_shared<PreferenceStore>(dir.filePath(u"preferences.ini"_s));
        ProviderContainer container({sharedPreferencesProvider.overrideWithValue(store)});
        // Comparing shared pointers checks that it is the very same store object, not one with
        // equal contents.
        QCOMPARE(container.read(sharedPreferencesProvider), store);
    }

    void widgetSubscriptionEndsWithWidget()
    {
        ProviderScope scope;
        QList<int> shown;
        auto* view = new ValueView(scope, shown);
        QCOMPARE(shown, QList<int>{1});
        scope.read(counterProvider.notifier).set(2);
        QCOMPARE(shown, (QList<int>{1, 2}));

        delete view;
        scope.read(counterProvider.notifier).set(3);
        QCOMPARE(shown, (QList<int>{1, 2}));
        // Deleting the view ends its subscription at once, but the provider itself stays until the
        // loop turns.
        QVERIFY(scope.container().exists(autoCounterProvider));
        QCoreApplication::processEvents();
        QVERIFY(!scope.container().exists(autoCounterProvider));
        // The builds are those for 1 and 2. Setting the counter to 3 caused none, because no
        // listener was left.
        QCOMPARE(probe.builds[u"autoCounter"_s], 2);
    }

    void ownerBeingDestroyedHearsNoMoreChanges_data()
    {
        QTest::addColumn<bool>("fromChild");
        QTest::newRow("a destroyed handler of the owner") << false;
        QTest::newRow("a child going with the owner") << true;
    }

    // The owner's own destructor has already run when its destroyed signal comes and its children go.
    void ownerBeingDestroyedHearsNoMoreChanges()
    {
        QFETCH(bool, fromChild);
        ProviderScope scope;
        QList<int> heard;
        auto* owner = new QWidget;
        if (fromChild)
            new ChangesCounterOnTeardown(scope, owner);
        scope.watch(owner, autoCounterProvider, [&heard](int value) { heard.append(value); });
        // The handler is connected without a receiver object and refers to the local scope, so the
        // owner has to be deleted before this function ends.
        if (!fromChild)
            QObject::connect(owner, &QObject::destroyed,
                             [&scope] { scope.read(counterProvider.notifier).set(99); });
        QCOMPARE(heard, QList<int>{1});

        // The deletion sets the counter to 99 from inside the owner's teardown. A callback at that
        // moment would reach a partly destroyed object, so the list must still hold only the first
        // 1.
        delete owner;
        QCOMPARE(scope.read(counterProvider), 99);
        QCOMPARE(heard, QList<int>{1});
        QCoreApplication::processEvents();
        QVERIFY(!scope.container().exists(autoCounterProvider));
    }

    void screenRebuiltInSameTurnKeepsState()
    {
        ProviderScope scope;
        QList<int> shown;
        // The first view is gone by the end of this statement, but its replacement subscribes
        // before the loop turns, so the provider is neither disposed nor rebuilt. Each view shows
        // the current value on construction, hence 1 twice.
        delete new ValueView(scope, shown);
        const std::unique_ptr<ValueView> view = std::make_unique<ValueView>(scope, shown);
        QCoreApplication::processEvents();
        QVERIFY(scope.container().exists(autoCounterProvider));
        QCOMPARE(probe.builds[u"autoCounter"_s], 1);
        QCOMPARE(probe.disposals[u"autoCounter"_s], 0);
        QCOMPARE(shown, (QList<int>{1, 1}));
    }

    void useFromAnotherThreadStops()
    {
        QProcess child;
        // Starts this same executable again with the argument that main() looks for. A separate
        // process is needed because the expected outcome ends it.
        child.start(QCoreApplication::applicationFilePath(), {u"--use-from-other-thread"_s});
        QVERIFY(child.waitForFinished(30000));
        // Accepts both a crash and a non-zero exit code. The message on standard error then
        // confirms that the process stopped for the expected reason.
        QVERIFY(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0);
        QVERIFY(child.readAllStandardError().contains("from a thread other than the one that created it"));
    }
};

int main(int argc, char** argv)
{
    // Checked before the QApplication is made, because a process may have one application object
    // only and the child makes its own.
    if (argc > 1 && qstrcmp(argv[1], "--use-from-other-thread") == 0)
        return useFromOtherThread(argc, argv);
    // The widget cases need a QApplication. A QCoreApplication would not do for them.
    QApplication app(argc, argv);
    ProvidersTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_providers.moc"
