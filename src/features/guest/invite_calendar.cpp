/*
 * Builds a guest-call invitation in two forms: the text of an iCalendar file, and a link that
 * opens the web calendar's new-event page with its fields filled. Both take their times from
 * _fmtUtc and the HTML details from htmlDetails, but each applies its own outer encoding,
 * _icsEscape for the file and formEncoded for the link. Values in the details are escaped for HTML
 * first and for the carrier afterwards, so that undoing the outer layer leaves the markup intact.
 */
#include "features/guest/invite_calendar.h"

#include "core/util/clock.h"

#include <QStringList>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// The invitation as a small web page: the link, the PIN and the host. The inserted values are escaped,
// so that markup in a host's name stays text in the invitee's calendar.
QString htmlDetails(const QString& joinUrl, const QString& pin, const QString& hostName)
{
    // The quote is among the characters toHtmlEscaped replaces, so a link holding one cannot end
    // the href attribute early.
    QString html = u"<a href=\""_s + joinUrl.toHtmlEscaped() +
                   u"\">Join the call</a><br><br>Or open the Quorvel app and enter PIN: <b>"_s +
                   pin.toHtmlEscaped() + u"</b>"_s;
    const QString host = hostName.trimmed();
    if (!host.isEmpty())
        html += u"<br><br>Hosted by "_s + host.toHtmlEscaped();
    return html;
}

QString plainDescription(const QString& joinUrl, const QString& pin, const QString& hostName)
{
    QString text =
        _icsEscape(u"Join the call: "_s + joinUrl + u"\n\nOr open the Quorvel app and enter PIN: "_s + pin);
    // A "\n" that was already in the link or the PIN reads as it was written.
    text.replace(u"\\\\n"_s, u"\\n"_s);
    const QString host = hostName.trimmed();
    // The line breaks before the host are written already escaped, since this part is added after
    // _icsEscape has run on the rest.
    if (!host.isEmpty())
        text += u"\\n\\nHosted by "_s + _icsEscape(host);
    return text;
}

// application/x-www-form-urlencoded: UTF-8, a space "+", all but letters, digits and "-._~" escaped.
QString formEncoded(const QString& value)
{
    // Encoding comes before the swap: a typed "+" is already "%2B" by then, so a "+" in the result
    // stands only for a space. "a b+c" becomes "a+b%2Bc".
    return QString::fromLatin1(QUrl::toPercentEncoding(value).replace("%20", "+"));
}

} // namespace

QString _icsEscape(const QString& s)
{
    QString out = s;
    // The backslash goes first; done later, it would double the backslashes that the other steps
    // add.
    out.replace(u'\\', u"\\\\"_s);
    out.replace(u';', u"\\;"_s);
    out.replace(u',', u"\\,"_s);
    out.replace(u'\n', u"\\n"_s);
    return out;
}

QString _fmtUtc(const QDateTime& t)
{
    const QDateTime utc = t.toUTC();
    const QDate d = utc.date();
    const QTime time = utc.time();
    return u"%1%2%3T%4%5%6Z"_s.arg(d.year())
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.second(), 2, 10, QLatin1Char('0'));
}

QString buildInviteIcs(const QDateTime& start, const QDateTime& end, const QString& title,
                       const QString& joinUrl, const QString& pin, const QString& hostName,
                       const QString& uid, const Clock& clock)
{
    const QDateTime now = clock.now();
    // One clock reading serves both the stamp and the made-up uid. Without a given uid, calls in
    // different milliseconds give different uids, so a calendar takes the files for separate
    // events.
    const QString eventUid =
        uid.isEmpty() ? u"quorvel-"_s + QString::number(now.toMSecsSinceEpoch()) + u"@quorvel"_s : uid;
    const QStringList lines{
        u"BEGIN:VCALENDAR"_s,
        u"VERSION:2.0"_s,
        u"PRODID:-//Quorvel//Call Invite//EN"_s,
        u"CALSCALE:GREGORIAN"_s,
        u"METHOD:PUBLISH"_s,
        u"BEGIN:VEVENT"_s,
        u"UID:"_s + eventUid,
        u"DTSTAMP:"_s + _fmtUtc(now),
        u"DTSTART:"_s + _fmtUtc(start),
        u"DTEND:"_s + _fmtUtc(end),
        u"SUMMARY:"_s + _icsEscape(title),
        u"DESCRIPTION:"_s + plainDescription(joinUrl, pin, hostName),
        u"X-ALT-DESC;FMTTYPE=text/html:"_s + _icsEscape(htmlDetails(joinUrl, pin, hostName)),
        u"LOCATION:Quorvel"_s,
        u"URL:"_s + joinUrl,
        u"END:VEVENT"_s,
        u"END:VCALENDAR"_s,
    };
    return lines.join(u"\r\n"_s);
}

QString googleCalendarUrl(const QDateTime& start, const QDateTime& end, const QString& title,
                          const QString& joinUrl, const QString& pin, const QString& hostName)
{
    const QList<QPair<QString, QString>> query{
        {u"action"_s, u"TEMPLATE"_s},
        {u"text"_s, title},
        {u"dates"_s, _fmtUtc(start) + u'/' + _fmtUtc(end)},
        {u"details"_s, htmlDetails(joinUrl, pin, hostName)},
        {u"location"_s, u"Quorvel"_s},
    };
    QStringList pairs;
    for (const auto& [key, value] : query)
        pairs.append(key + u'=' + formEncoded(value));
    return u"https://"_s + QLatin1String(kWebCalendarHost) + u"/calendar/render?"_s + pairs.join(u'&');
}

} // namespace quorvel
