/*
 * Loads report layouts, fills them with rows and label texts, and prints each copy as a job of its
 * own. Report::load parses each layout file once, keyed by absolute path, and gives every report
 * its own copy. setupPage sizes the device from the layout, and render paginates and paints on it.
 * printOnce either writes a PDF into the PRINT_TO_PDF_DIR folder or renders a temporary PDF and
 * submits it to a CUPS queue that it checks first. Module-level state holds the job observer and
 * the printers tests mark as failing.
 */
#include "Report.h"

#include "AppState.h"
#include "CupsQueue.h"
#include "RecordSet.h"
#include "ReportError.h"
#include "ReportRenderer.h"
#include "SafeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QtMath>
#include <map>

using ReportRenderer::MmPerInch;
using ReportRenderer::Page;
using ReportRenderer::Renderer;
using ReportRenderer::TwipsPerInch;

namespace {

// PDF pages cannot be longer than 200 inches; a continuous receipt longer
// than this is cut into pages.
constexpr double MaxContinuousMm = 5000.0;

// Receives each copy's ReportJob after that copy has printed; when empty, no one is told.
std::function<void(const ReportJob &)> g_observer;
// Printers that tests mark as jammed; printOnce refuses them before any file or queue is touched.
QStringList g_failingPrinters;

double twipsToMm(double twips)
{
    return twips / TwipsPerInch * MmPerInch;
}

QPageSize standardPage(ReportPaper paper)
{
    // Any paper other than A5 and Letter falls back to A4; setupPage calls this only for papers
    // that are not Receipt.
    switch (paper) {
    case ReportPaper::A5:
        return QPageSize(QPageSize::A5);
    case ReportPaper::Letter:
        return QPageSize(QPageSize::Letter);
    default:
        return QPageSize(QPageSize::A4);
    }
}

// The paper named to CUPS: a standard size by its name, a receipt as long
// as its content.
QString cupsMedia(const QPagedPaintDevice &device)
{
    const QPageSize size = device.pageLayout().pageSize();
    // Standard sizes go by their key; a custom receipt becomes "Custom.WxHmm" with one decimal,
    // e.g. 80 by 212.34 mm gives "Custom.80.0x212.3mm".
    if (size.id() != QPageSize::Custom)
        return size.key();
    const QSizeF mm = size.size(QPageSize::Millimeter);
    return QStringLiteral("Custom.%1x%2mm")
        .arg(QString::number(mm.width(), 'f', 1), QString::number(mm.height(), 'f', 1));
}

// The layouts read, by file: each job copies one.
std::map<QString, ReportLayout> &cache()
{
    // Keyed by absolute path, so two spellings of one file share an entry; only clearCache removes
    // entries.
    static std::map<QString, ReportLayout> layouts;
    return layouts;
}

} // namespace

Report::Report(const ReportLayout &layout) : m_layout(layout)
{}

Report Report::fromFile(const QString &fileName)
{
    return Report(ReportLayout::fromFile(fileName));
}

Report Report::load(const QString &name)
{
    const QString file = AppState::appFile(QStringLiteral("layouts/%1.json").arg(name));
    const QString key = QFileInfo(file).absoluteFilePath();
    auto &layouts = cache();
    auto it = layouts.find(key);
    // When fromFile raises, nothing is inserted, so the next load of that name reads the file
    // again.
    if (it == layouts.end())
        it = layouts.emplace(key, ReportLayout::fromFile(file)).first;
    // m_layout is a value member, so captions set on this report never reach the cache or other
    // jobs.
    return Report(it->second);
}

void Report::clearCache()
{
    cache().clear();
}

void Report::setDataSource(const RecordSet &rs)
{
    m_data = ReportData::fromRecordSet(rs);
}

ReportControl *Report::findLabel(const QString &sectionName, const QString &control)
{
    // Each failed lookup raises ReportError naming the layout, section and control, so a misspelt
    // name stops the job instead of printing a blank.
    ReportSection *section = m_layout.section(sectionName);
    if (!section)
        throw ReportError::failed(QStringLiteral("报表 %1 中没有区域 %2").arg(m_layout.name, sectionName));
    const int i = section->indexOf(control);
    if (i < 0)
        throw ReportError::failed(
            QStringLiteral("报表 %1 的区域 %2 中没有控件 %3").arg(m_layout.name, sectionName, control));
    ReportControl &c = section->controls[i];
    // Only labels may have their caption set; other control types are refused.
    if (c.type != ReportControlType::Label)
        throw ReportError::failed(QStringLiteral("报表 %1 的控件 %2 不是标签").arg(m_layout.name, control));
    return &c;
}

bool Report::hasControl(const QString &sectionName, const QString &control) const
{
    const ReportSection *section = m_layout.section(sectionName);
    return section && section->indexOf(control) >= 0;
}

void Report::setLabelCaption(const QString &section, const QString &control, const QString &caption)
{
    findLabel(section, control)->caption = caption;
}

QString Report::labelCaption(const QString &section, const QString &control) const
{
    return const_cast<Report *>(this)->findLabel(section, control)->caption;
}

void Report::setupPage(QPagedPaintDevice *device) const
{
    device->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    if (m_layout.paper != ReportPaper::Receipt) {
        device->setPageSize(standardPage(m_layout.paper));
        device->setPageOrientation(m_layout.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        return;
    }
    // Receipt width: the stored paper width when positive, else the layout width plus left and
    // right margins, converted from twips.
    const double widthMm = m_layout.paperWidthMm > 0
        ? m_layout.paperWidthMm
        : twipsToMm(m_layout.width + m_layout.marginLeft + m_layout.marginRight);
    double heightMm = m_layout.paperHeightMm;
    // A positive stored height makes a fixed page; zero or less means a continuous roll sized to
    // its content.
    if (heightMm <= 0) {
        // Continuous roll: one page as long as the content (measured with
        // the device's own metrics).
        device->setPageSize(
            QPageSize(QSizeF(widthMm, MaxContinuousMm), QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
        // The provisional MaxContinuousMm page is set first, so the measuring renderer works with
        // the device's real width and metrics before the height is known.
        Renderer measure(m_layout, m_data, device);
        const double content = measure.continuousHeight() + m_layout.marginTop + m_layout.marginBottom;
        // Content height plus one millimetre, kept between 10 mm and MaxContinuousMm; longer
        // content is then split into several pages by render.
        heightMm = qBound(10.0, twipsToMm(content) + 1.0, MaxContinuousMm);
    }
    device->setPageOrientation(QPageLayout::Portrait);
    device->setPageSize(QPageSize(QSizeF(widthMm, heightMm), QPageSize::Millimeter,
                                  QStringLiteral("%1").arg(m_layout.name), QPageSize::ExactMatch));
}

int Report::render(QPagedPaintDevice *device, const QString &target) const
{
    Renderer renderer(m_layout, m_data, device);
    const QRectF paper = device->pageLayout().fullRect(QPageLayout::Inch);
    // Pages are cut at the full paper height in twips, because setupPage leaves no device margins.
    const QVector<Page> pages = renderer.paginate(paper.height() * TwipsPerInch);
    QPainter painter;
    if (!painter.begin(device))
        throw ReportError::failed(
            QStringLiteral("无法在打印机“%1”上开始打印，请检查打印机是否已安装并已连接。").arg(target));
    for (int i = 0; i < pages.size(); ++i) {
        // Every page after the first needs newPage; when that fails, the painter is ended before
        // raising so the device is not left open.
        if (i > 0 && !device->newPage()) {
            painter.end();
            throw ReportError::failed(QStringLiteral("打印第 %1 页时出错。").arg(i + 1));
        }
        // Pages are numbered from 1 and passed with the total, for page-number fields.
        renderer.paint(painter, pages[i], i + 1, int(pages.size()));
    }
    if (!painter.end())
        throw ReportError::failed(QStringLiteral("打印机“%1”打印出错。").arg(target));
    return int(pages.size());
}

QImage Report::renderImage(int dpi) const
{
    // dpi is converted to dots per metre, e.g. 200 dpi gives qRound(7874.01) = 7874.
    const int dotsPerMeter = qRound(dpi / 0.0254);
    // A 1x1 probe with the same resolution lets the renderer measure the content height before the
    // real image's size is known.
    QImage probe(1, 1, QImage::Format_RGB32);
    probe.setDotsPerMeterX(dotsPerMeter);
    probe.setDotsPerMeterY(dotsPerMeter);
    Renderer measure(m_layout, m_data, &probe);
    const double heightTwips = measure.continuousHeight() + m_layout.marginTop + m_layout.marginBottom;
    const double widthTwips = m_layout.paper == ReportPaper::Receipt && m_layout.paperWidthMm > 0
        ? m_layout.paperWidthMm / MmPerInch * TwipsPerInch
        : m_layout.width + m_layout.marginLeft + m_layout.marginRight;
    // Both sides are rounded up and kept at one pixel or more, so an empty report still yields a
    // valid image.
    QImage image(qMax(1, qCeil(widthTwips * dpi / TwipsPerInch)), qMax(1, qCeil(heightTwips * dpi / TwipsPerInch)),
                 QImage::Format_RGB32);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    Renderer renderer(m_layout, m_data, &image);
    // One page tall enough for everything.
    const QVector<Page> pages = renderer.paginate(heightTwips + 1);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (int i = 0; i < pages.size(); ++i)
        renderer.paint(painter, pages[i], i + 1, int(pages.size()));
    return image;
}

void Report::printOnce(const QString &printer) const
{
    ReportJob job;
    job.report = m_layout.name;
    job.caption = caption();
    job.printer = printer;
    // Test-marked printers fail here, before a folder, file or queue is touched.
    if (g_failingPrinters.contains(job.printer))
        throw ReportError::failed(QStringLiteral("打印机“%1”没有响应。").arg(job.printer));
    const QString dir = pdfFolder();
    if (!dir.isEmpty()) {
        // The PDF folder is created when missing, and the file name never overwrites an existing
        // file (reportPdfFileName).
        if (!QDir().mkpath(dir))
            throw ReportError::failed(QStringLiteral("无法创建文件夹：%1").arg(dir));
        job.pdfFile = reportPdfFileName(dir, job.caption.isEmpty() ? m_layout.name : job.caption);
        QPdfWriter pdf(job.pdfFile);
        // The chosen printer's name travels in the file for whoever checks it.
        pdf.setCreator(job.printer);
        pdf.setTitle(job.caption);
        // The page is set up before render, which reads the device's page layout to paginate.
        setupPage(&pdf);
        job.pages = render(&pdf, job.pdfFile);
    } else {
        // Qt's own print engine does not say whether CUPS took the job: the
        // job is made a PDF and handed over here, the server's answer read.
        // A queue that will not print is refused before anything is painted.
        job.queue = CupsQueue::readyQueue(job.printer);
        // Named after this run, so a start after a killed print clears it.
        QTemporaryFile file(SafeFile::tempTemplate(QStringLiteral(".pdf")));
        // The temporary file is opened only to claim a unique name and then closed, so QPdfWriter
        // can write to it by name.
        if (!file.open())
            throw ReportError::failed(QStringLiteral("无法创建打印文件：%1").arg(file.errorString()));
        file.close();
        QPdfWriter pdf(file.fileName());
        pdf.setTitle(job.caption);
        setupPage(&pdf);
        job.pages = render(&pdf, file.fileName());
        // The job goes to the queue that readyQueue returned, with the media string carrying a
        // custom receipt's exact size.
        job.serverJob = CupsQueue::submitPdf(job.queue, file.fileName(), job.caption, cupsMedia(pdf));
    }
    // The observer sees only copies that succeeded; any exception above skips it.
    if (g_observer)
        g_observer(job);
}

void Report::print(const QString &printer, int copies) const
{
    // A copy count below 1 prints once. Each copy is a separate job, so a failure on copy 2 leaves
    // copy 1 printed and raises.
    const int n = qMax(1, copies);
    for (int i = 0; i < n; ++i)
        printOnce(printer);
}

void Report::setJobObserver(std::function<void(const ReportJob &)> observer)
{
    g_observer = std::move(observer);
}

void Report::setFailingPrintersForTesting(const QStringList &printers)
{
    g_failingPrinters = printers;
}

QString Report::pdfFolder()
{
    // The value is trimmed; a blank or unset variable sends jobs to CUPS.
    return qEnvironmentVariable("PRINT_TO_PDF_DIR").trimmed();
}

QString reportPdfFileName(const QString &dir, const QString &caption)
{
    QString base = caption;
    // Characters not allowed in Windows file names, and control codes, become underscores;
    // trailing dots are removed after trimming.
    base.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]")), QStringLiteral("_"));
    base = base.trimmed();
    while (base.endsWith(QLatin1Char('.')))
        base.chop(1);
    if (base.isEmpty())
        base = QStringLiteral("report");
    // The base is cut to 120 characters before ".pdf" is added.
    if (base.size() > 120)
        base = base.left(120);
    const QDir d(dir);
    QString path = d.filePath(base + QStringLiteral(".pdf"));
    // The counter starts at 2: when "x.pdf" exists, "x_2.pdf" is tried next, then "x_3.pdf".
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = d.filePath(QStringLiteral("%1_%2.pdf").arg(base).arg(n));
    return path;
}
