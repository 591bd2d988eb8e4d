/*
 * Checks JSON object text that keeps its fields in the order given, where QJsonObject would sort
 * them by key. Values are given as QJsonValue and encoded, or as finished JSON text and inserted
 * unchanged.
 */
#include "core/util/ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;

class OrderedJsonTest : public QObject {
    Q_OBJECT

private slots:
    void keysKeepTheGivenOrder();
    void writtenValuesArePlacedAsTheyAre();
    void setJsonFieldKeepsThePlace();
};

void OrderedJsonTest::keysKeepTheGivenOrder()
{
    const QByteArray text = orderedJsonObject(JsonFields{
        {u"z"_s, 1}, {u"a"_s, u"t\"x"_s}, {u"m"_s, QJsonValue::Null}, {u"b"_s, QJsonArray{1.5, true}}});
    QCOMPARE(text, R"({"z":1,"a":"t\"x","m":null,"b":[1.5,true]})"_ba);
    QVERIFY(QJsonDocument::fromJson(text).isObject());
}

void OrderedJsonTest::writtenValuesArePlacedAsTheyAre()
{
    // Built as text first, so "y" stays before "x" when nested; passing through a QJsonObject
    // would swap them.
    const QByteArray inner = orderedJsonObject(JsonFields{{u"y"_s, 2}, {u"x"_s, 1}});
    QCOMPARE(orderedJsonObject(JsonTextFields{{u"k"_s, "3"_ba}, {u"in"_s, inner}}),
             R"({"k":3,"in":{"y":2,"x":1}})"_ba);
    QCOMPARE(orderedJsonObject(JsonTextFields{}), "{}"_ba);
}

void OrderedJsonTest::setJsonFieldKeepsThePlace()
{
    JsonFields fields{{u"isShared"_s, true}, {u"visibility"_s, u"shared"_s}, {u"x"_s, 0.5}};
    // A known key gets its new value where it stands, whatever the order of the calls; the unknown
    // "noteText" goes to the end.
    setJsonField(fields, u"visibility"_s, u"private"_s);
    setJsonField(fields, u"isShared"_s, false);
    setJsonField(fields, u"noteText"_s, u"n"_s);
    QCOMPARE(orderedJsonObject(fields),
             R"({"isShared":false,"visibility":"private","x":0.5,"noteText":"n"})"_ba);
}

QTEST_GUILESS_MAIN(OrderedJsonTest)
#include "tst_ordered_json.moc"
