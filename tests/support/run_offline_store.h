#pragma once

#include "core/offline/offline_test_support.h"

#include <QDateTime>
#include <QTest>
#include <memory>

namespace quorvel::testing {

// One real offline store for a whole run of a reader's tests: the pack repository keeps its caches
// current in writes it does not wait for, which may end after a test. open() in initTestCase(),
// close() in cleanupTestCase().
class RunOfflineStore {
public:
    void open(const QDateTime& start)
    {
        _fixture = std::make_unique<OfflineStoreFixture>();
        _fixture->setUp(start);
        store = _fixture->newStore();
    }

    // Lets the last writes end, then removes the store's key from the keyring.
    void close()
    {
        QTest::qWait(300);
        store.reset();
        if (_fixture)
            _fixture->tearDown();
        _fixture.reset();
    }

    std::shared_ptr<OfflineStore> store;

private:
    std::unique_ptr<OfflineStoreFixture> _fixture;
};

} // namespace quorvel::testing
