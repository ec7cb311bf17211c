/*
 * Tests CupsQueue::submitPdf against a small IPP-over-HTTP server that runs on its own loopback
 * port in a background thread. Each data row sets how that server answers Send-Document and
 * Get-Job-Attributes. ServerInUse points the CUPS client library at the server for the length of
 * one test row and then puts the library's settings back. The test checks the job id the call
 * returns (7, from Create-Job) or the Failure description it raises, and whether the client sent
 * Cancel-Job. The server thread records each operation name under a mutex so the test thread can
 * read the list after the call returns.
 */
#include "CupsQueue.h"
#include "EngineMain.h"
#include "Failure.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <cups/cups.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A print server on a port of its own that answers a job as a test tells
// it: how it finishes the document and what state the job is in once
// asked. CUPS itself cannot be made to refuse a finished document or cancel
// a job at once on demand.
class PrintServer
{
public:
    // Status that Send-Document answers with; only statuses up to IPP_STATUS_OK_EVENTS_COMPLETE
    // also get job-id and job-state in the answer.
    ipp_status_t finishStatus = IPP_STATUS_OK;
    QByteArray finishMessage;
    // Reported by Get-Job-Attributes; jobMessage is added as job-printer-state-message only when
    // it is non-empty.
    ipp_jstate_t jobState = IPP_JSTATE_PENDING;
    QByteArray jobMessage;

    // Binds loopback port 0, which lets the kernel pick a free port, then reads that port back
    // with getsockname. If any step fails it returns with m_port still 0 and no thread started,
    // and the test catches this through port() > 0.
    PrintServer()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(a);
        if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr *>(&a), len) != 0 || ::listen(m_listen, 4) != 0
            || ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            return;
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    // The thread is joined before the listening socket closes, so run never polls a closed
    // descriptor; the 50 ms poll timeouts let it see m_stop within about that long.
    ~PrintServer()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_listen >= 0)
            ::close(m_listen);
    }
    PrintServer(const PrintServer &) = delete;
    PrintServer &operator=(const PrintServer &) = delete;

    // 0 means the constructor failed to set up the socket.
    int port() const { return m_port; }
    // The operations asked for, by name, in order.
    QStringList operations() const
    {
        // The server thread appends in respond, so the list is copied out under the same lock.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_operations;
    }

private:
    // Serves one connection to its end before accepting the next; the poll timeout brings the loop
    // back to check m_stop even when no client connects.
    void run()
    {
        while (!m_stop) {
            pollfd p{m_listen, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int fd = ::accept(m_listen, nullptr, nullptr);
            if (fd < 0)
                continue;
            serve(fd);
            ::close(fd);
        }
    }

    // Bytes of the connection, read as needed; false once it closed.
    bool fill(int fd)
    {
        // Appends the bytes of at most one read to m_in. Returns false on stop, on a poll error,
        // at end of stream and on a read error; a poll timeout just waits again.
        char chunk[8192];
        for (;;) {
            if (m_stop)
                return false;
            pollfd p{fd, POLLIN, 0};
            const int ready = ::poll(&p, 1, 50);
            if (ready < 0)
                return false;
            if (ready == 0)
                continue;
            const ssize_t n = ::read(fd, chunk, sizeof(chunk));
            if (n <= 0)
                return false;
            m_in.append(chunk, n);
            return true;
        }
    }
    // Takes one CRLF-terminated line out of m_in, reading more as needed. For example, m_in "Host:
    // x\r\nrest" gives line "Host: x" and leaves "rest".
    bool readLine(int fd, QByteArray &line)
    {
        qsizetype end;
        while ((end = m_in.indexOf("\r\n")) < 0)
            if (!fill(fd))
                return false;
        line = m_in.left(end);
        m_in.remove(0, end + 2);
        return true;
    }
    // Appends exactly n bytes to out rather than replacing it, so the chunks of a chunked body add
    // up in one buffer; n of 0 returns at once.
    bool readBytes(int fd, qsizetype n, QByteArray &out)
    {
        while (m_in.size() < n)
            if (!fill(fd))
                return false;
        out += m_in.left(n);
        m_in.remove(0, n);
        return true;
    }
    // Writes until all bytes are out; on an error or a closed peer it gives up silently.
    static void send(int fd, const QByteArray &data)
    {
        qsizetype sent = 0;
        while (sent < data.size()) {
            const ssize_t n = ::write(fd, data.constData() + sent, size_t(data.size() - sent));
            if (n <= 0)
                return;
            sent += n;
        }
    }

    // Handles keep-alive requests on one connection until the client closes it or sends an empty
    // request line. The request line itself is ignored, so every request is taken as an IPP
    // message, and only three headers, compared without regard to case, matter.
    void serve(int fd)
    {
        m_in.clear();
        for (;;) {
            QByteArray line;
            if (!readLine(fd, line) || line.isEmpty())
                return;
            qsizetype length = 0;
            bool chunked = false;
            bool expect = false;
            while (readLine(fd, line) && !line.isEmpty()) {
                // A line without a colon gives -1 here, so name and value are both the whole line
                // and match none of the three headers.
                const qsizetype colon = line.indexOf(':');
                const QByteArray name = line.left(colon).trimmed().toLower();
                const QByteArray value = line.mid(colon + 1).trimmed().toLower();
                if (name == "content-length")
                    length = value.toLongLong();
                else if (name == "transfer-encoding")
                    chunked = value == "chunked";
                else if (name == "expect")
                    expect = value.startsWith("100");
            }
            // A client that sent Expect: 100-continue waits for this interim answer before it
            // sends the body.
            if (expect)
                send(fd, "HTTP/1.1 100 Continue\r\n\r\n");
            QByteArray body;
            if (chunked) {
                for (;;) {
                    if (!readLine(fd, line))
                        return;
                    // The chunk size is hex and any extension after ';' is dropped: "1a;x=y" gives
                    // 26. Text that does not parse gives 0, which ends the body like the last
                    // chunk.
                    const qsizetype size = line.split(';').first().trimmed().toLongLong(nullptr, 16);
                    if (size == 0) {
                        // Skips trailer lines up to the empty line that ends the message.
                        while (readLine(fd, line) && !line.isEmpty()) {}
                        break;
                    }
                    // The CRLF after each chunk's data is read into line and discarded.
                    if (!readBytes(fd, size, body) || !readLine(fd, line))
                        return;
                }
            } else if (!readBytes(fd, length, body)) {
                return;
            }
            // A fixed 200 with Content-Length lets the client reuse the connection for its next
            // request.
            const QByteArray answer = respond(body);
            send(fd,
                 "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: "
                     + QByteArray::number(answer.size()) + "\r\n\r\n" + answer);
        }
    }

    // Parses the body as an IPP request through a memory reader, records its operation, builds the
    // matching answer and serialises it into a QByteArray. Whatever follows the IPP attributes,
    // such as document data, is never read.
    QByteArray respond(const QByteArray &body)
    {
        struct Reader
        {
            const QByteArray *data;
            qsizetype at;
        } reader{&body, 0};
        ipp_t *request = ippNew();
        ippReadIO(
            &reader,
            [](void *context, ipp_uchar_t *buffer, size_t bytes) -> ssize_t {
                auto *r = static_cast<Reader *>(context);
                // Hands out at most the bytes that remain; returning 0 at the end tells ippReadIO
                // that the data ran out.
                const size_t n = std::min(bytes, size_t(r->data->size() - r->at));
                memcpy(buffer, r->data->constData() + r->at, n);
                r->at += qsizetype(n);
                return ssize_t(n);
            },
            1, nullptr, request);
        const ipp_op_t op = ippGetOperation(request);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_operations << QString::fromLatin1(ippOpString(op));
        }
        ipp_t *response = ippNewResponse(request);
        // Job URIs are this printer URI plus "/7".
        const QByteArray uri = "ipp://localhost:" + QByteArray::number(m_port) + "/printers/QelFake";
        switch (op) {
        // Every Create-Job gets job 7, which is the id the test expects back from a job that
        // printed.
        case IPP_OP_CREATE_JOB:
            ippAddInteger(response, IPP_TAG_JOB, IPP_TAG_INTEGER, "job-id", 7);
            ippAddString(response, IPP_TAG_JOB, IPP_TAG_URI, "job-uri", nullptr, (uri + "/7").constData());
            ippAddInteger(response, IPP_TAG_JOB, IPP_TAG_ENUM, "job-state", IPP_JSTATE_HELD);
            break;
        case IPP_OP_SEND_DOCUMENT:
            ippSetStatusCode(response, finishStatus);
            if (!finishMessage.isEmpty())
                ippAddString(response, IPP_TAG_OPERATION, IPP_TAG_TEXT, "status-message", nullptr,
                             finishMessage.constData());
            // The successful statuses are the lowest values of ipp_status_t, so an error answer
            // carries only its status and message.
            if (finishStatus <= IPP_STATUS_OK_EVENTS_COMPLETE) {
                ippAddInteger(response, IPP_TAG_JOB, IPP_TAG_INTEGER, "job-id", 7);
                ippAddInteger(response, IPP_TAG_JOB, IPP_TAG_ENUM, "job-state", IPP_JSTATE_PENDING);
            }
            break;
        case IPP_OP_GET_JOB_ATTRIBUTES:
            ippAddInteger(response, IPP_TAG_JOB, IPP_TAG_ENUM, "job-state", jobState);
            if (!jobMessage.isEmpty())
                ippAddString(response, IPP_TAG_JOB, IPP_TAG_TEXT, "job-printer-state-message", nullptr,
                             jobMessage.constData());
            break;
        // An empty success answer; the call counts only through m_operations.
        case IPP_OP_CANCEL_JOB:
            break;
        // Any other operation, such as a printer-attributes query, gets an idle, accepting local
        // queue that takes PDF on A4.
        default:
            // The queue as a server describes it, for whatever the client asks first.
            ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-name", nullptr, "QelFake");
            ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_URI, "printer-uri-supported", nullptr, uri.constData());
            ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr, "file:///dev/null");
            ippAddInteger(response, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
            ippAddBoolean(response, IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
            ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "printer-state-reasons", nullptr, "none");
            ippAddInteger(response, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-type", CUPS_PRINTER_LOCAL);
            ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_MIMETYPE, "document-format-supported", nullptr,
                         "application/pdf");
            // The temporary array lives until the end of the full expression, so the string
            // pointers are valid for the whole call.
            ippAddStrings(response, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "media-supported", 1, nullptr,
                          std::array<const char *, 1>{"iso_a4_210x297mm"}.data());
            break;
        }
        QByteArray out;
        ippWriteIO(
            &out,
            [](void *context, ipp_uchar_t *buffer, size_t bytes) -> ssize_t {
                static_cast<QByteArray *>(context)->append(reinterpret_cast<const char *>(buffer), qsizetype(bytes));
                return ssize_t(bytes);
            },
            1, nullptr, response);
        ippDelete(response);
        ippDelete(request);
        return out;
    }

    // m_in belongs to the current connection and is touched only by the server thread; m_mutex
    // guards m_operations alone, and m_stop is the one flag both threads share.
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    QByteArray m_in;
    mutable std::mutex m_mutex;
    QStringList m_operations;
};

// The client library talks to this server while it lives.
class ServerInUse
{
public:
    // Saves the current encryption setting so the destructor can restore it. ippSetPort makes the
    // default port match the server. CUPS keeps these settings per thread, and the test builds
    // this object on the same thread that then calls submitPdf.
    explicit ServerInUse(int port) : m_encryption(cupsEncryption())
    {
        cupsSetServer(QByteArray("127.0.0.1:" + QByteArray::number(port)).constData());
        ippSetPort(port);
        // A client.conf that asks for TLS must not meet a server that has none.
        cupsSetEncryption(HTTP_ENCRYPTION_IF_REQUESTED);
    }
    ~ServerInUse()
    {
        // nullptr and 0 return the library to its default server and port.
        cupsSetServer(nullptr);
        ippSetPort(0);
        cupsSetEncryption(m_encryption);
    }

private:
    http_encryption_t m_encryption;
};

} // namespace

class tst_CupsQueue : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void jobAnswer_data();
    void jobAnswer();

private:
    // Holds the PDF for every row; it is removed when the test object is destroyed.
    QTemporaryDir m_dir;
    QString m_pdf;
};

void tst_CupsQueue::initTestCase()
{
    // A minimal PDF header and trailer; the fake server never looks at the document data.
    m_pdf = m_dir.filePath("page.pdf");
    QFile f(m_pdf);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4\n%%EOF\n");
}

// A job counts as printed only when the server finished its document and
// has neither aborted nor cancelled it; a document the server refused is
// cancelled so half of it never prints.
void tst_CupsQueue::jobAnswer_data()
{
    QTest::addColumn<int>("finish"); // ipp_status_t of the finished document
    QTest::addColumn<int>("state"); // ipp_jstate_t when asked afterwards
    QTest::addColumn<QString>("told"); // "" when printed
    QTest::addColumn<QString>("cancelled"); // whether the client cancelled the job: "yes"/"no"
    // Expected for both the aborted and the server-cancelled rows; it carries the jobMessage that
    // jobAnswer sets.
    const QString stopped = "打印机“QelFake”的打印任务被打印服务（CUPS）中止了。原因：卡纸。";
    QTest::newRow("pending") << int(IPP_STATUS_OK) << int(IPP_JSTATE_PENDING) << ""
                             << "no";
    QTest::newRow("printing") << int(IPP_STATUS_OK) << int(IPP_JSTATE_PROCESSING) << ""
                              << "no";
    QTest::newRow("already printed") << int(IPP_STATUS_OK) << int(IPP_JSTATE_COMPLETED) << ""
                                     << "no";
    QTest::newRow("aborted") << int(IPP_STATUS_OK) << int(IPP_JSTATE_ABORTED) << stopped << "no";
    QTest::newRow("cancelled by the server") << int(IPP_STATUS_OK) << int(IPP_JSTATE_CANCELED) << stopped << "no";
    // The expected description carries the finishMessage that jobAnswer sets, and the client must
    // cancel the job.
    QTest::newRow("document refused") << int(IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED) << int(IPP_JSTATE_PENDING)
                                      << "打印服务（CUPS）没有接收打印机“QelFake”的打印任务（CUPS：文档格式不支持）。"
                                      << "yes";
    // Here the expected description leaves out the finishMessage, even though the server still
    // sends one.
    QTest::newRow("document not allowed") << int(IPP_STATUS_ERROR_FORBIDDEN) << int(IPP_JSTATE_PENDING)
                                          << "打印服务（CUPS）不允许当前用户在打印机“QelFake”上打印。"
                                          << "yes";
}

// Every row sets both messages, so each row checks that the description uses them only where the
// status or job state calls for them. A raised Failure leaves job at 0.
void tst_CupsQueue::jobAnswer()
{
    QFETCH(int, finish);
    QFETCH(int, state);
    QFETCH(QString, told);
    QFETCH(QString, cancelled);
    PrintServer server;
    QVERIFY(server.port() > 0);
    server.finishStatus = ipp_status_t(finish);
    server.finishMessage = "文档格式不支持";
    server.jobState = ipp_jstate_t(state);
    server.jobMessage = "卡纸";
    // Declared after server, so it is destroyed first and the client settings are restored while
    // the server still runs.
    const ServerInUse inUse(server.port());
    int job = 0;
    QString error;
    try {
        job = CupsQueue::submitPdf("QelFake", m_pdf, "qel-test", QString());
    } catch (const Failure::Raised &e) {
        error = e.failure().description();
    }
    QCOMPARE(error, told);
    QCOMPARE(job, told.isEmpty() ? 7 : 0);
    const QStringList asked = server.operations();
    // On failure the message lists the operations that were recorded, in order.
    QVERIFY2(asked.contains("Create-Job") && asked.contains("Send-Document"), qPrintable(asked.join(' ')));
    QCOMPARE(asked.contains("Cancel-Job") ? QStringLiteral("yes") : QStringLiteral("no"), cancelled);
}

QEL_ENGINE_TEST_MAIN(tst_CupsQueue)
#include "tst_cupsqueue.moc"
