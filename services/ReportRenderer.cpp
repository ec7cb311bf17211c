/*
 * Lays out a print layout over rows of report data and paints it on one paint device, measuring
 * with that device's font metrics. Per data row, placeControls sorts a section's controls by
 * designed top, lets growing controls take the height of their wrapped text, and pushes down the
 * controls below them; sectionHeight turns the largest overrun into extra section height.
 * paginate, or continuousHeight for one endless page, stacks report header, page header, one
 * detail band per row and report footer, and sets the page footer at a fixed place above the
 * bottom margin. paint then places each band's controls again and draws them. Header bands show
 * row 0 (or -1 without rows) and footer bands the last row.
 */
#include "ReportRenderer.h"

#include "ReportError.h"
#include "ReportFormat.h"

#include <QPaintDevice>
#include <QPainter>
#include <algorithm>

namespace ReportRenderer {

namespace {

// A one-line text too wide for its box shrinks down to this share of its size.
constexpr double MinShrink = 0.6;

QFont makeFont(const ReportFont &f)
{
    QFont font;
    // Layouts name the Windows faces; the CJK face installed here stands in.
    // Its fixed-pitch cut comes first: like 宋体 and 黑体 it gives digits and
    // Latin letters half the width of a Chinese character, so an 18-digit
    // bill number fits the box the layout made for it.
    QStringList families{f.face};
    // The layout's own face comes first; a fallback equal to it, ignoring case, is skipped so no
    // family is listed twice.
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

// Any value other than Right and Center prints left-aligned.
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

} // namespace

// Layout and data are held by reference and must outlive the renderer. A device reporting no DPI
// falls back to 1200 so the twip and pixel conversions never divide by zero.
Renderer::Renderer(const ReportLayout &layout, const ReportData &data, QPaintDevice *device)
    : m_layout(layout), m_data(data), m_device(device)
{
    m_dpiX = device->logicalDpiX();
    m_dpiY = device->logicalDpiY();
    if (m_dpiX <= 0)
        m_dpiX = 1200;
    if (m_dpiY <= 0)
        m_dpiY = 1200;
}

// Sums the bands in print order with no page breaks; margins are not included, and zero-height
// sections add nothing.
double Renderer::continuousHeight()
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

// y counts twips from the page's top edge. footerTop is where the page footer prints, and no other
// band may end below it.
QVector<Page> Renderer::paginate(double pageHeightTwips)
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
    // The 0.5 twip slack absorbs rounding in grown heights. A page holding only its page header
    // accepts any band, so a band taller than the page gets a page of its own instead of forcing
    // endless new pages.
    auto fits = [&](double h) { return bandsOnPage == 0 || y + h <= footerTop + 0.5; };

    // The report header opens the first page, above its page header.
    page = Page();
    place(rh, headerRow(), sectionHeight(rh, headerRow()));
    place(ph, headerRow(), sectionHeight(ph, headerRow()));
    // A report header with height counts as a band, so the first detail row may move to page two;
    // with none, the first row always stays on page one.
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
    // A zero-height report footer never opens a page; it is still placed, and paint skips it.
    if (rfHeight > 0 && !fits(rfHeight)) {
        endPage();
        startPage();
    }
    place(rf, footerRow(), rfHeight);
    // Every path ends here, so even zero rows give one page, closed by its page footer.
    endPage();
    return pages;
}

void Renderer::paint(QPainter &painter, const Page &page, int pageNumber, int pageCount)
{
    for (const Band &band : page.bands) {
        if (band.height <= 0)
            continue;
        // Placing again with the band's row reproduces the heights paginate measured, so the
        // drawing matches the pagination; placed[i] belongs to controls[i].
        const QVector<Placed> placed = placeControls(*band.section, band.row);
        for (int i = 0; i < placed.size(); ++i) {
            const ReportControl &c = band.section->controls[i];
            if (c.visible)
                paintControl(painter, c, band.top + placed[i].top, placed[i].height, band.row, pageNumber, pageCount);
        }
    }
}

// The key joins face, size and the three style flags, so equal descriptions share one QFont and
// one metrics object. std::map nodes do not move on insert, so the returned reference stays valid
// as more fonts are cached.
const QFont &Renderer::fontOf(const ReportControl &c)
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

const QFontMetricsF &Renderer::metricsOf(const ReportControl &c)
{
    // Called first so the entry exists; without it m_fonts.at would throw on an unseen font.
    fontOf(c);
    const ReportFont &f = c.font ? *c.font : m_layout.font;
    const QString key
        = QStringLiteral("%1|%2|%3%4%5").arg(f.face).arg(f.size).arg(f.bold).arg(f.italic).arg(f.underline);
    return *m_fonts.at(key).metrics;
}

QString Renderer::textOf(const ReportControl &c, int row) const
{
    // Labels return the raw caption; paintControl substitutes %p and %P later. Lines have no text.
    if (c.type == ReportControlType::Label)
        return c.caption;
    if (c.type != ReportControlType::TextBox)
        return QString();
    // The field check runs only when the data has columns, so data built without columns prints
    // empty text boxes instead of failing.
    if (m_data.columnCount() > 0 && !m_data.hasColumn(c.field))
        throw ReportError::failed(
            QStringLiteral("报表 %1 的数据源中没有字段 %2（控件 %3）").arg(m_layout.name, c.field, c.name));
    const QVariant v = m_data.value(row, c.field);
    return c.formatCustom && !c.format.isEmpty() ? ReportFormat::apply(v, c.format) : ReportFormat::plainText(v);
}

// Wraps the text in the control's width with a practically unbounded height and counts lines by
// line spacing. Each extra line adds one line spacing in twips: height 240, three lines, 50 px
// spacing at 600 dpi gives 240 + 2 × 120 = 480. The result is never below the designed height.
double Renderer::grownHeight(const ReportControl &c, int row)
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

QVector<Renderer::Placed> Renderer::placeControls(const ReportSection &s, int row)
{
    const int n = int(s.controls.size());
    QVector<Placed> out(n);
    QVector<int> order(n);
    for (int i = 0; i < n; ++i)
        order[i] = i;
    // A stable sort keeps layout order for controls with equal tops.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return s.controls[a].top < s.controls[b].top; });
    QVector<int> grown;
    for (int i : order) {
        const ReportControl &c = s.controls[i];
        double shift = 0;
        for (int j : grown) {
            const ReportControl &g = s.controls[j];
            // Only grown controls ending at or above this control's top push it; those beside it
            // do not. A control that was merely pushed also counts as grown, so shifts chain: A
            // (0, height 240) growing to 480 moves B (top 300, height 200) to 540, and C at top
            // 600 then moves by 240 too.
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

double Renderer::sectionHeight(const ReportSection &s, int row)
{
    if (s.height <= 0)
        return 0; // a section of no height prints nothing
    // extra starts at 0, so a section never prints shorter than designed; invisible controls add
    // nothing.
    double extra = 0;
    const QVector<Placed> placed = placeControls(s, row);
    for (int i = 0; i < placed.size(); ++i) {
        const ReportControl &c = s.controls[i];
        if (c.visible)
            extra = qMax(extra, placed[i].top + placed[i].height - (c.top + c.height));
    }
    return s.height + extra;
}

void Renderer::paintControl(QPainter &painter, const ReportControl &c, double y, double height, int row, int pageNumber,
                            int pageCount)
{
    const double x = m_layout.marginLeft + c.left;
    if (c.type == ReportControlType::Line) {
        QPen pen(Qt::black);
        // The rule is at least one device pixel wide, so a thin lineWidth on a low-DPI device
        // still shows.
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
            // A 250 px text in a 200 px box scales by 200/250 × 0.99 = 0.792, so 9 pt becomes
            // about 7.1 pt. Below 0.6 the shrink stops, and the text may still not fit.
            const double scale = qMax(MinShrink, rect.width() / advance * 0.99);
            font.setPointSizeF(font.pointSizeF() * scale);
        }
    }
    painter.setFont(font);
    painter.drawText(rect, int(alignmentOf(c.align) | Qt::AlignTop | (wrap ? Qt::TextWordWrap : 0)), text);
}

} // namespace ReportRenderer
