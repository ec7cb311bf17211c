#include "CupsQueue.h"

#include "ReportError.h"
#include "ReportLayout.h"

#include <QFile>
#include <QHash>

#include <optional>

#include <cups/cups.h>
#include <sys/socket.h>

namespace CupsQueue {

QString missingText(const QString &queue)
{
    return QStringLiteral("找不到打印机“%1”，请检查打印机是否已安装。").arg(queue);
}

namespace {

// A print server that does not answer must not hold the cashier's window
// for long: connecting and each request wait this long at most.
constexpr int ConnectMs = 10000;
constexpr double RequestSeconds = 20.0;

// CUPS would ask for a password on the terminal the program was started
// from; a job that needs one is refused instead.
const char *noPassword(const char *, http_t *, const char *, const char *, void *)
{
    return nullptr;
}

// One connection to the server for one job, closed when done.
class Connection
{
public:
    Connection()
    {
        cupsSetPasswordCB2(noPassword, nullptr);
        m_http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, ConnectMs, nullptr);
        if (!m_http)
            throw ReportError::failed(QStringLiteral("无法连接打印服务（CUPS），请检查打印服务是否已启动。"));
        httpSetTimeout(m_http, RequestSeconds, nullptr, nullptr);
    }
    ~Connection()
    {
        if (m_http)
            httpClose(m_http);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    http_t *http() const { return m_http; }

private:
    http_t *m_http = nullptr;
};

QByteArray printerUri(const QString &queue)
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                     queue.toUtf8().constData());
    return QByteArray(uri);
}

QString text(const char *s)
{
    return s ? QString::fromUtf8(s).trimmed() : QString();
}

// The server's own words for its last answer, after ours.
QString serverSays()
{
    const QString said = text(cupsLastErrorString());
    return said.isEmpty() ? QString() : QStringLiteral("（CUPS：%1）").arg(said);
}

// Why the server turned a request down, in the cashier's words.
QString statusText(const QString &queue, ipp_status_t status)
{
    switch (status) {
    case IPP_STATUS_ERROR_NOT_FOUND:
        return missingText(queue);
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
        return QStringLiteral("打印机“%1”拒绝接收打印任务，请在打印服务（CUPS）中设置它接收任务。").arg(queue);
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
    case IPP_STATUS_ERROR_CUPS_PKI:
    case IPP_STATUS_ERROR_CUPS_UPGRADE_REQUIRED:
        return QStringLiteral("打印服务（CUPS）不允许当前用户在打印机“%1”上打印。").arg(queue);
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
    case IPP_STATUS_ERROR_TIMEOUT:
        return QStringLiteral("打印服务（CUPS）没有响应，请检查打印服务是否已启动。");
    default:
        return QStringLiteral("打印服务（CUPS）没有接收打印机“%1”的打印任务%2。").arg(queue, serverSays());
    }
}

[[noreturn]] void refuse(const QString &queue, ipp_status_t status)
{
    throw ReportError::failed(statusText(queue, status));
}

// The state reasons a cashier can act on, in Chinese; CUPS adds -error,
// -warning or -report to most of them.
QString reasonText(const QString &reason)
{
    static const QHash<QString, QString> known = {
        {QStringLiteral("media-empty"), QStringLiteral("缺纸")},
        {QStringLiteral("media-needed"), QStringLiteral("缺纸")},
        {QStringLiteral("media-jam"), QStringLiteral("卡纸")},
        {QStringLiteral("offline"), QStringLiteral("打印机离线")},
        {QStringLiteral("door-open"), QStringLiteral("机盖打开")},
        {QStringLiteral("cover-open"), QStringLiteral("机盖打开")},
        {QStringLiteral("toner-empty"), QStringLiteral("墨粉用完")},
        {QStringLiteral("marker-supply-empty"), QStringLiteral("耗材用完")},
        {QStringLiteral("shutdown"), QStringLiteral("打印机已关闭")},
        {QStringLiteral("connecting-to-device"), QStringLiteral("正在连接打印机")},
    };
    QString r = reason;
    for (const char *suffix : {"-error", "-warning", "-report"}) {
        if (r.endsWith(QLatin1String(suffix))) {
            r.chop(int(qstrlen(suffix)));
            break;
        }
    }
    return known.value(r);
}

// The state message, unless it is only CUPS's own word for what the
// sentence already says.
QString ownMessage(const QString &message)
{
    static const QStringList plain = {QStringLiteral("Rejecting Jobs"), QStringLiteral("Paused"),
                                      QStringLiteral("Stopped")};
    if (plain.contains(message, Qt::CaseInsensitive))
        return QString();
    // The sentence ends it with its own full stop.
    QString own = message;
    while (!own.isEmpty() && QStringLiteral(".。!！").contains(own.back()))
        own.chop(1);
    return own;
}

QString because(const QueueState &state)
{
    QStringList why;
    for (const QString &r : state.reasons) {
        const QString t = reasonText(r);
        if (!t.isEmpty() && !why.contains(t))
            why << t;
    }
    const QString message = ownMessage(state.message);
    if (!message.isEmpty() && !why.contains(message))
        why << message;
    return why.isEmpty() ? QString() : QStringLiteral("原因：%1。").arg(why.join(QStringLiteral("，")));
}

QString defaultQueue(http_t *http)
{
    cups_dest_t *dest = cupsGetNamedDest(http, nullptr, nullptr);
    if (!dest) {
        if (cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE)
            throw ReportError::failed(statusText(QString(), IPP_STATUS_ERROR_SERVICE_UNAVAILABLE));
        throw ReportError::failed(
            QStringLiteral("没有默认打印机：请在“营业设置”中选择打印机，或在打印服务（CUPS）中设置默认打印机。"));
    }
    const QString name = QString::fromUtf8(dest->name);
    cupsFreeDests(1, dest);
    return name;
}

// The queue's state as the server has it; none when the server has no such
// queue.
std::optional<QueueState> readState(http_t *http, const QString &queue)
{
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUri(queue).constData());
    static const char *const wanted[] = {"printer-is-accepting-jobs", "printer-state", "printer-state-message",
                                         "printer-state-reasons"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 4, nullptr, wanted);
    ipp_t *response = cupsDoRequest(http, request, "/");
    const ipp_status_t status = cupsLastError();
    if (!response || status > IPP_STATUS_OK_EVENTS_COMPLETE) {
        ippDelete(response);
        if (status == IPP_STATUS_ERROR_NOT_FOUND)
            return std::nullopt;
        refuse(queue, status);
    }
    QueueState state;
    if (ipp_attribute_t *a = ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
        state.accepting = ippGetBoolean(a, 0);
    if (ipp_attribute_t *a = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM))
        state.stopped = ippGetInteger(a, 0) == IPP_PSTATE_STOPPED;
    if (ipp_attribute_t *a = ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT))
        state.message = text(ippGetString(a, 0, nullptr));
    if (ipp_attribute_t *a = ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD)) {
        for (int i = 0; i < ippGetCount(a); ++i) {
            const QString r = text(ippGetString(a, i, nullptr));
            if (!r.isEmpty() && r != QLatin1String("none"))
                state.reasons << r;
        }
    }
    ippDelete(response);
    return state;
}

QString destinationName(const cups_dest_t &dest)
{
    QString name = QString::fromLocal8Bit(dest.name);
    if (dest.instance)
        name += QLatin1Char('/') + QString::fromLocal8Bit(dest.instance);
    return name;
}

// A printer CUPS found on the network is no queue of the server's until a
// job makes it one (CUPS does that when the job is created).
bool discovered(http_t *http, const QString &queue)
{
    cups_dest_t *dest = cupsGetNamedDest(http, queue.toUtf8().constData(), nullptr);
    if (!dest)
        return false;
    cupsFreeDests(1, dest);
    return true;
}

// A job the server took may still have been aborted or cancelled at once
// (a filter that cannot start, a policy that cancels it).
void checkJob(http_t *http, const QString &queue, int job)
{
    ipp_t *request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUri(queue).constData());
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
    static const char *const wanted[] = {"job-state", "job-printer-state-message"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
    ipp_t *response = cupsDoRequest(http, request, "/");
    if (!response || cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
        // The job was taken; a server that cannot say more now leaves it be.
        ippDelete(response);
        return;
    }
    int jobState = 0;
    QString message;
    if (ipp_attribute_t *a = ippFindAttribute(response, "job-state", IPP_TAG_ENUM))
        jobState = ippGetInteger(a, 0);
    if (ipp_attribute_t *a = ippFindAttribute(response, "job-printer-state-message", IPP_TAG_TEXT))
        message = text(ippGetString(a, 0, nullptr));
    ippDelete(response);
    if (jobState == IPP_JSTATE_ABORTED || jobState == IPP_JSTATE_CANCELED) {
        const QString why = message.isEmpty() ? QString() : QStringLiteral("原因：%1。").arg(message);
        throw ReportError::failed(QStringLiteral("打印机“%1”的打印任务被打印服务（CUPS）中止了。%2").arg(queue, why));
    }
}

} // namespace

QString refusal(const QString &queue, const QueueState &state)
{
    QString why;
    if (!state.accepting)
        why = statusText(queue, IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS);
    if (state.stopped)
        why += state.accepting
            ? QStringLiteral("打印机“%1”已停止，打印任务不会打印出来，请在打印服务（CUPS）中启用它。").arg(queue)
            : QStringLiteral("它也已停止，请在打印服务（CUPS）中启用它。");
    return why.isEmpty() ? why : why + because(state);
}

QString readyQueue(const QString &printer)
{
    Connection connection;
    http_t *http = connection.http();
    // An instance prints on its queue.
    const QString queue = printer.trimmed().isEmpty() ? defaultQueue(http)
                                                      : printer.trimmed().section(QLatin1Char('/'), 0, 0);
    const std::optional<QueueState> state = readState(http, queue);
    if (!state) {
        if (discovered(http, queue))
            return queue;
        refuse(queue, IPP_STATUS_ERROR_NOT_FOUND);
    }
    const QString why = refusal(queue, *state);
    if (!why.isEmpty())
        throw ReportError::failed(why);
    return queue;
}

QStringList destinations()
{
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i)
        names << destinationName(dests[i]);
    cupsFreeDests(count, dests);
    return names;
}

QString defaultDestination()
{
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    const cups_dest_t *chosen = cupsGetDest(nullptr, nullptr, count, dests);
    const QString name = chosen ? destinationName(*chosen) : QString();
    cupsFreeDests(count, dests);
    return name;
}

int submitPdf(const QString &queue, const QString &pdfFile, const QString &title, const QString &media)
{
    QFile file(pdfFile);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError::failed(QStringLiteral("无法读取打印文件：%1").arg(pdfFile));
    const QByteArray data = file.readAll();
    file.close();

    Connection connection;
    http_t *http = connection.http();
    const QByteArray name = queue.toUtf8();
    const QByteArray jobTitle = title.toUtf8();
    cups_option_t *options = nullptr;
    int optionCount = 0;
    if (!media.isEmpty())
        optionCount = cupsAddOption("media", media.toUtf8().constData(), optionCount, &options);
    const int job = cupsCreateJob(http, name.constData(), jobTitle.constData(), optionCount, options);
    cupsFreeOptions(optionCount, options);
    if (job <= 0) {
        const QString why = statusText(queue, cupsLastError());
        // Of a queue that is gone CUPS says only "No such file or directory":
        // asking for the queue tells it by name.
        if (!readState(http, queue))
            refuse(queue, IPP_STATUS_ERROR_NOT_FOUND);
        throw ReportError::failed(why);
    }

    http_status_t sending = cupsStartDocument(http, name.constData(), job, jobTitle.constData(), CUPS_FORMAT_PDF, 1);
    if (sending == HTTP_STATUS_CONTINUE)
        sending = cupsWriteRequestData(http, data.constData(), size_t(data.size()));
    const ipp_status_t status = sending == HTTP_STATUS_CONTINUE ? cupsFinishDocument(http, name.constData())
                                                                : cupsLastError();
    if (sending != HTTP_STATUS_CONTINUE || status > IPP_STATUS_OK_EVENTS_COMPLETE) {
        const QString why = statusText(queue,
                                       status > IPP_STATUS_OK_EVENTS_COMPLETE ? status : IPP_STATUS_ERROR_INTERNAL);
        // Half a document must not print later.
        cupsCancelJob2(http, name.constData(), job, 0);
        throw ReportError::failed(why);
    }
    checkJob(http, queue, job);
    return job;
}

} // namespace CupsQueue
