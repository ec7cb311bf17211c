#include "Report.h"

#include "AppState.h"
#include "Dialogs.h"
#include "PrinterSwitch.h"
#include "ReportFormat.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QtMath>
#include <algorithm>
#include <map>
#include <memory>

namespace {

constexpr double TwipsPerInch = 1440.0;
constexpr double MmPerInch = 25.4;
// PDF pages cannot be longer than 200 inches; a continuous receipt longer
// than this is cut into pages.
constexpr double MaxContinuousMm = 5000.0;
// A one-line text too wide for its box shrinks down to this share of its size.
constexpr double MinShrink = 0.6;

std::function<void(const ReportJob &)> g_observer;

QFont makeFont(const ReportFont &f)
{
    QFont font;
    // Layouts name the Windows faces; the CJK face installed here stands in.
    // Its fixed-pitch cut comes first: like 宋体 and 黑体 it gives digits and
    // Latin letters half the width of a Chinese character, so an 18-digit
    // bill number fits the box the layout made for it.
    QStringList families{f.face};
    for (const char *fallback : {"SimSun", "WenQuanYi Micro Hei Mono", "WenQuanYi Micro Hei", "Noto Sans CJK SC"}) {
        if (f.face.compare(QLatin1String(fallback), Qt::CaseInsensitive) != 0)
            families << QString::fromLatin1(fallback);
    }
    font.setFamilies(families);
    font.setPointSizeF(f.size);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    return font;
}

Qt::Alignment alignmentOf(ReportAlign a)
{
    switch (a) {
    case ReportAlign::Right:
        return Qt::AlignRight;
    case ReportAlign::Center:
        return Qt::AlignHCenter;
    default:
        return Qt::AlignLeft;
    }
}

// One section placed on a page.
struct Band
{
    const ReportSection *section = nullptr;
    int row = -1; // data row the section shows
    double top = 0; // twips from the page's top edge
    double height = 0;
};

struct Page
{
    QVector<Band> bands;
};

// Lays out and paints a layout on one device; measures with the device's
// own font metrics so what is measured is what prints.
class Renderer
{
public:
    Renderer(const ReportLayout &layout, const ReportData &data, QPaintDevice *device)
        : m_layout(layout), m_data(data), m_device(device)
    {
        m_dpiX = device->logicalDpiX();
        m_dpiY = device->logicalDpiY();
        if (m_dpiX <= 0)
            m_dpiX = 1200;
        if (m_dpiY <= 0)
            m_dpiY = 1200;
    }

    // Content height in twips when everything is on one continuous page.
    double continuousHeight()
    {
        double h = 0;
        for (const auto *name : {&ReportLayout::ReportHeader, &ReportLayout::PageHeader})
            h += sectionHeight(*m_layout.section(*name), headerRow());
        const ReportSection &detail = *m_layout.section(ReportLayout::Detail);
        for (int r = 0; r < m_data.rowCount(); ++r)
            h += sectionHeight(detail, r);
        h += sectionHeight(*m_layout.section(ReportLayout::ReportFooter), footerRow());
        h += sectionHeight(*m_layout.section(ReportLayout::PageFooter), footerRow());
        return h;
    }

    QVector<Page> paginate(double pageHeightTwips)
    {
        const ReportSection &rh = *m_layout.section(ReportLayout::ReportHeader);
        const ReportSection &ph = *m_layout.section(ReportLayout::PageHeader);
        const ReportSection &detail = *m_layout.section(ReportLayout::Detail);
        const ReportSection &pf = *m_layout.section(ReportLayout::PageFooter);
        const ReportSection &rf = *m_layout.section(ReportLayout::ReportFooter);

        const double pfHeight = sectionHeight(pf, footerRow());
        const double top = m_layout.marginTop;
        const double footerTop = pageHeightTwips - m_layout.marginBottom - pfHeight;

        QVector<Page> pages;
        Page page;
        double y = top;
        int bandsOnPage = 0; // bands other than the page header
        auto place = [&](const ReportSection &s, int row, double h) {
            page.bands.append(Band{&s, row, y, h});
            y += h;
        };
        auto startPage = [&]() {
            page = Page();
            y = top;
            bandsOnPage = 0;
            place(ph, headerRow(), sectionHeight(ph, headerRow()));
        };
        auto endPage = [&]() {
            page.bands.append(Band{&pf, footerRow(), footerTop, pfHeight});
            pages.append(page);
        };
        auto fits = [&](double h) { return bandsOnPage == 0 || y + h <= footerTop + 0.5; };

        // The report header opens the first page, above its page header.
        page = Page();
        place(rh, headerRow(), sectionHeight(rh, headerRow()));
        place(ph, headerRow(), sectionHeight(ph, headerRow()));
        bandsOnPage = rh.height > 0 ? 1 : 0;
        if (detail.height > 0 || !detail.controls.isEmpty()) {
            for (int r = 0; r < m_data.rowCount(); ++r) {
                const double h = sectionHeight(detail, r);
                if (!fits(h)) {
                    endPage();
                    startPage();
                }
                place(detail, r, h);
                ++bandsOnPage;
            }
        }
        const double rfHeight = sectionHeight(rf, footerRow());
        if (rfHeight > 0 && !fits(rfHeight)) {
            endPage();
            startPage();
        }
        place(rf, footerRow(), rfHeight);
        endPage();
        return pages;
    }

    void paint(QPainter &painter, const Page &page, int pageNumber, int pageCount)
    {
        for (const Band &band : page.bands) {
            if (band.height <= 0)
                continue;
            const QVector<Placed> placed = placeControls(*band.section, band.row);
            for (int i = 0; i < placed.size(); ++i) {
                const ReportControl &c = band.section->controls[i];
                if (c.visible)
                    paintControl(painter, c, band.top + placed[i].top, placed[i].height, band.row, pageNumber,
                                 pageCount);
            }
        }
    }

private:
    int headerRow() const { return m_data.rowCount() > 0 ? 0 : -1; }
    int footerRow() const { return m_data.rowCount() - 1; }

    const QFont &fontOf(const ReportControl &c)
    {
        const ReportFont &f = c.font ? *c.font : m_layout.font;
        const QString key
            = QStringLiteral("%1|%2|%3%4%5").arg(f.face).arg(f.size).arg(f.bold).arg(f.italic).arg(f.underline);
        auto it = m_fonts.find(key);
        if (it == m_fonts.end()) {
            Fonts entry{makeFont(f), {}};
            entry.metrics = std::make_shared<QFontMetricsF>(entry.font, m_device);
            it = m_fonts.emplace(key, entry).first;
        }
        return it->second.font;
    }

    const QFontMetricsF &metricsOf(const ReportControl &c)
    {
        fontOf(c);
        const ReportFont &f = c.font ? *c.font : m_layout.font;
        const QString key
            = QStringLiteral("%1|%2|%3%4%5").arg(f.face).arg(f.size).arg(f.bold).arg(f.italic).arg(f.underline);
        return *m_fonts.at(key).metrics;
    }

    QString textOf(const ReportControl &c, int row) const
    {
        if (c.type == ReportControlType::Label)
            return c.caption;
        if (c.type != ReportControlType::TextBox)
            return QString();
        if (m_data.columnCount() > 0 && !m_data.hasColumn(c.field))
            throw ReportError(
                QStringLiteral("报表 %1 的数据源中没有字段 %2（控件 %3）").arg(m_layout.name, c.field, c.name));
        const QVariant v = m_data.value(row, c.field);
        return c.formatCustom && !c.format.isEmpty() ? ReportFormat::apply(v, c.format) : ReportFormat::plainText(v);
    }

    double toTwipsY(double px) const { return px * TwipsPerInch / m_dpiY; }
    double pxX(double twips) const { return twips * m_dpiX / TwipsPerInch; }
    double pxY(double twips) const { return twips * m_dpiY / TwipsPerInch; }

    // Height of a control that may grow: one more line height per extra line.
    double grownHeight(const ReportControl &c, int row)
    {
        const QString text = textOf(c, row);
        if (!c.canGrow || text.isEmpty() || c.width <= 0)
            return c.height;
        const QFontMetricsF &fm = metricsOf(c);
        const QRectF br = fm.boundingRect(QRectF(0, 0, pxX(c.width), 1.0e7),
                                          int(alignmentOf(c.align) | Qt::AlignTop | Qt::TextWordWrap), text);
        const int lines = qMax(1, qRound(br.height() / fm.lineSpacing()));
        return c.height + (lines - 1) * toTwipsY(fm.lineSpacing());
    }

    struct Placed
    {
        double top = 0;
        double height = 0;
    };

    // Where each control of a section prints for a row: a growing control
    // pushes down the controls that start below its designed bottom.
    QVector<Placed> placeControls(const ReportSection &s, int row)
    {
        const int n = int(s.controls.size());
        QVector<Placed> out(n);
        QVector<int> order(n);
        for (int i = 0; i < n; ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return s.controls[a].top < s.controls[b].top; });
        QVector<int> grown;
        for (int i : order) {
            const ReportControl &c = s.controls[i];
            double shift = 0;
            for (int j : grown) {
                const ReportControl &g = s.controls[j];
                if (g.top + g.height <= c.top)
                    shift = qMax(shift, out[j].top + out[j].height - (g.top + g.height));
            }
            const bool grows = c.visible && c.canGrow && c.type != ReportControlType::Line;
            out[i] = Placed{c.top + shift, grows ? grownHeight(c, row) : double(c.height)};
            if (out[i].top + out[i].height > c.top + c.height)
                grown.append(i);
        }
        return out;
    }

    double sectionHeight(const ReportSection &s, int row)
    {
        if (s.height <= 0)
            return 0; // a section of no height prints nothing
        double extra = 0;
        const QVector<Placed> placed = placeControls(s, row);
        for (int i = 0; i < placed.size(); ++i) {
            const ReportControl &c = s.controls[i];
            if (c.visible)
                extra = qMax(extra, placed[i].top + placed[i].height - (c.top + c.height));
        }
        return s.height + extra;
    }

    void paintControl(QPainter &painter, const ReportControl &c, double y, double height, int row, int pageNumber,
                      int pageCount)
    {
        const double x = m_layout.marginLeft + c.left;
        if (c.type == ReportControlType::Line) {
            QPen pen(Qt::black);
            pen.setWidthF(qMax(1.0, pxY(c.lineWidth)));
            painter.setPen(pen);
            painter.drawLine(QPointF(pxX(x), pxY(y)), QPointF(pxX(x + c.width), pxY(y)));
            return;
        }
        QString text = textOf(c, row);
        if (c.type == ReportControlType::Label && text.contains(QLatin1Char('%'))) {
            text.replace(QLatin1String("%p"), QString::number(pageNumber));
            text.replace(QLatin1String("%P"), QString::number(pageCount));
        }
        if (text.isEmpty())
            return;
        const QFontMetricsF &fm = metricsOf(c);
        // At least one whole line shows even where the stand-in face is
        // taller than the one the layout was drawn for.
        const QRectF rect(pxX(x), pxY(y), pxX(c.width), qMax(pxY(height), fm.height()));
        painter.setPen(Qt::black);
        // A control of one line's height shows the start of a long text
        // rather than its first wrapped word.
        const bool wrap = c.canGrow || pxY(c.height) >= 2 * fm.lineSpacing();
        QFont font = fontOf(c);
        if (!wrap) {
            // A one-line text wider than its box prints smaller rather than
            // cut: a bill number or a name missing its last characters
            // misleads whoever reads the ticket.
            const double advance = fm.horizontalAdvance(text);
            if (advance > rect.width() && advance > 0) {
                const double scale = qMax(MinShrink, rect.width() / advance * 0.99);
                font.setPointSizeF(font.pointSizeF() * scale);
            }
        }
        painter.setFont(font);
        painter.drawText(rect, int(alignmentOf(c.align) | Qt::AlignTop | (wrap ? Qt::TextWordWrap : 0)), text);
    }

    struct Fonts
    {
        QFont font;
        std::shared_ptr<QFontMetricsF> metrics;
    };

    const ReportLayout &m_layout;
    const ReportData &m_data;
    QPaintDevice *m_device;
    double m_dpiX = 1200;
    double m_dpiY = 1200;
    std::map<QString, Fonts> m_fonts;
};

double twipsToMm(double twips)
{
    return twips / TwipsPerInch * MmPerInch;
}

QPageSize standardPage(ReportPaper paper)
{
    switch (paper) {
    case ReportPaper::A5:
        return QPageSize(QPageSize::A5);
    case ReportPaper::Letter:
        return QPageSize(QPageSize::Letter);
    default:
        return QPageSize(QPageSize::A4);
    }
}

std::map<QString, std::unique_ptr<Report>> &cache()
{
    static std::map<QString, std::unique_ptr<Report>> reports;
    return reports;
}

} // namespace

Report::Report(const ReportLayout &layout) : m_layout(layout)
{}

Report Report::fromFile(const QString &fileName)
{
    return Report(ReportLayout::fromFile(fileName));
}

Report &Report::Get(const QString &name)
{
    const QString file = AppState::AppFile(QStringLiteral("layouts/%1.json").arg(name));
    const QString key = QFileInfo(file).absoluteFilePath();
    auto &reports = cache();
    auto it = reports.find(key);
    if (it == reports.end())
        it = reports.emplace(key, std::make_unique<Report>(ReportLayout::fromFile(file))).first;
    return *it->second;
}

void Report::ClearCache()
{
    cache().clear();
}

void Report::setDataSource(const RecordSet &rs)
{
    m_data = ReportData::fromRecordSet(rs);
}

ReportControl *Report::findLabel(const QString &sectionName, const QString &control)
{
    ReportSection *section = m_layout.section(sectionName);
    if (!section)
        throw ReportError(QStringLiteral("报表 %1 中没有区域 %2").arg(m_layout.name, sectionName));
    const int i = section->indexOf(control);
    if (i < 0)
        throw ReportError(QStringLiteral("报表 %1 的区域 %2 中没有控件 %3").arg(m_layout.name, sectionName, control));
    ReportControl &c = section->controls[i];
    if (c.type != ReportControlType::Label)
        throw ReportError(QStringLiteral("报表 %1 的控件 %2 不是标签").arg(m_layout.name, control));
    return &c;
}

bool Report::HasControl(const QString &sectionName, const QString &control) const
{
    const ReportSection *section = m_layout.section(sectionName);
    return section && section->indexOf(control) >= 0;
}

void Report::SetLabelCaption(const QString &section, const QString &control, const QString &caption)
{
    findLabel(section, control)->caption = caption;
}

QString Report::LabelCaption(const QString &section, const QString &control) const
{
    return const_cast<Report *>(this)->findLabel(section, control)->caption;
}

void Report::setupPage(QPrinter *printer) const
{
    printer->setFullPage(true);
    printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    if (m_layout.paper != ReportPaper::Receipt) {
        printer->setPageSize(standardPage(m_layout.paper));
        printer->setPageOrientation(m_layout.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        return;
    }
    const double widthMm = m_layout.paperWidthMm > 0
        ? m_layout.paperWidthMm
        : twipsToMm(m_layout.width + m_layout.marginLeft + m_layout.marginRight);
    double heightMm = m_layout.paperHeightMm;
    if (heightMm <= 0) {
        // Continuous roll: one page as long as the content (measured with
        // the printer's own metrics).
        printer->setPageSize(
            QPageSize(QSizeF(widthMm, MaxContinuousMm), QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
        Renderer measure(m_layout, m_data, printer);
        const double content = measure.continuousHeight() + m_layout.marginTop + m_layout.marginBottom;
        heightMm = qBound(10.0, twipsToMm(content) + 1.0, MaxContinuousMm);
    }
    printer->setPageOrientation(QPageLayout::Portrait);
    printer->setPageSize(QPageSize(QSizeF(widthMm, heightMm), QPageSize::Millimeter,
                                   QStringLiteral("%1").arg(m_layout.name), QPageSize::ExactMatch));
}

int Report::render(QPrinter *printer) const
{
    Renderer renderer(m_layout, m_data, printer);
    const QRectF paper = printer->paperRect(QPrinter::Inch);
    const QVector<Page> pages = renderer.paginate(paper.height() * TwipsPerInch);
    QPainter painter;
    if (!painter.begin(printer)) {
        const QString target = printer->outputFileName().isEmpty() ? printer->printerName() : printer->outputFileName();
        throw ReportError(QStringLiteral("无法在打印机“%1”上开始打印，请检查打印机是否已安装并已连接。").arg(target));
    }
    for (int i = 0; i < pages.size(); ++i) {
        if (i > 0 && !printer->newPage()) {
            painter.end();
            throw ReportError(QStringLiteral("打印第 %1 页时出错。").arg(i + 1));
        }
        renderer.paint(painter, pages[i], i + 1, int(pages.size()));
    }
    if (!painter.end() || printer->printerState() == QPrinter::Error)
        throw ReportError(QStringLiteral("打印机“%1”打印出错。").arg(printer->printerName()));
    return int(pages.size());
}

QImage Report::renderImage(int dpi) const
{
    const int dotsPerMeter = qRound(dpi / 0.0254);
    QImage probe(1, 1, QImage::Format_RGB32);
    probe.setDotsPerMeterX(dotsPerMeter);
    probe.setDotsPerMeterY(dotsPerMeter);
    Renderer measure(m_layout, m_data, &probe);
    const double heightTwips = measure.continuousHeight() + m_layout.marginTop + m_layout.marginBottom;
    const double widthTwips = m_layout.paper == ReportPaper::Receipt && m_layout.paperWidthMm > 0
        ? m_layout.paperWidthMm / MmPerInch * TwipsPerInch
        : m_layout.width + m_layout.marginLeft + m_layout.marginRight;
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

void Report::printOnce()
{
    QPrinter printer(QPrinter::HighResolution);
    ReportJob job;
    job.report = m_layout.name;
    job.caption = caption();
    job.printer = PrinterSwitch::CurrentPrinterName();
    if (PrinterSwitch::PdfMode()) {
        const QString dir = PrinterSwitch::PdfDir();
        if (!QDir().mkpath(dir))
            throw ReportError(QStringLiteral("无法创建文件夹：%1").arg(dir));
        job.pdfFile = ReportPdfFileName(dir, job.caption.isEmpty() ? m_layout.name : job.caption);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(job.pdfFile);
        // The chosen printer's name travels in the file for whoever checks it.
        printer.setCreator(job.printer);
    } else {
        if (!job.printer.isEmpty())
            printer.setPrinterName(job.printer);
        if (printer.outputFormat() != QPrinter::NativeFormat || !printer.isValid())
            throw ReportError(job.printer.isEmpty()
                                  ? QStringLiteral("没有可用的打印机，请先安装打印机。")
                                  : QStringLiteral("找不到打印机“%1”，请检查打印机是否已安装。").arg(job.printer));
    }
    printer.setDocName(job.caption);
    setupPage(&printer);
    job.pages = render(&printer);
    if (g_observer)
        g_observer(job);
}

void Report::PrintReport(int copies)
{
    const int n = qMax(1, copies);
    for (int i = 0; i < n; ++i)
        printOnce();
}

int Report::Preview(QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(caption());
    // The print dialog of the preview starts on the printer jobs print on.
    const QString printerName = PrinterSwitch::CurrentPrinterName();
    if (!printerName.isEmpty() && !PrinterSwitch::PdfMode())
        printer.setPrinterName(printerName);
    setupPage(&printer);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(caption().isEmpty() ? m_layout.name : caption());
    std::exception_ptr failure;
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [this, &failure](QPrinter *p) {
        try {
            render(p);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    // Printing to PDF files, the preview's print button writes the file as
    // every other job does, without the print dialog and its home-folder file.
    if (PrinterSwitch::PdfMode()) {
        const QList<QAction *> actions = dialog.findChildren<QAction *>();
        for (QAction *action : actions) {
            if (!QObject::disconnect(action, SIGNAL(triggered(bool)), &dialog, SLOT(_q_print())))
                continue;
            action->setObjectName(QStringLiteral("actPrint"));
            QObject::connect(action, &QAction::triggered, &dialog, [this, &dialog, &failure] {
                try {
                    printOnce();
                    dialog.accept();
                } catch (...) {
                    failure = std::current_exception();
                    dialog.reject();
                }
            });
        }
    }
    const int result = Dialogs::execModal(&dialog);
    if (failure)
        std::rethrow_exception(failure);
    return result;
}

void Report::SetJobObserver(std::function<void(const ReportJob &)> observer)
{
    g_observer = std::move(observer);
}

QString ReportPdfFileName(const QString &dir, const QString &caption)
{
    QString base = caption;
    base.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]")), QStringLiteral("_"));
    base = base.trimmed();
    while (base.endsWith(QLatin1Char('.')))
        base.chop(1);
    if (base.isEmpty())
        base = QStringLiteral("report");
    if (base.size() > 120)
        base = base.left(120);
    const QDir d(dir);
    QString path = d.filePath(base + QStringLiteral(".pdf"));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = d.filePath(QStringLiteral("%1_%2.pdf").arg(base).arg(n));
    return path;
}
