#pragma once

#include "ReportData.h"
#include "ReportLayout.h"

#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <QVector>
#include <map>
#include <memory>

class QPaintDevice;
class QPainter;

// The drawing of a report's pages, apart from the job around it.
namespace ReportRenderer {

constexpr double TwipsPerInch = 1440.0;
constexpr double MmPerInch = 25.4;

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
    Renderer(const ReportLayout &layout, const ReportData &data, QPaintDevice *device);

    // Content height in twips when everything is on one continuous page.
    double continuousHeight();

    QVector<Page> paginate(double pageHeightTwips);
    void paint(QPainter &painter, const Page &page, int pageNumber, int pageCount);

private:
    int headerRow() const { return m_data.rowCount() > 0 ? 0 : -1; }
    int footerRow() const { return m_data.rowCount() - 1; }
    const QFont &fontOf(const ReportControl &c);
    const QFontMetricsF &metricsOf(const ReportControl &c);
    QString textOf(const ReportControl &c, int row) const;

    double toTwipsY(double px) const { return px * TwipsPerInch / m_dpiY; }
    double pxX(double twips) const { return twips * m_dpiX / TwipsPerInch; }
    double pxY(double twips) const { return twips * m_dpiY / TwipsPerInch; }

    // Height of a control that may grow: one more line height per extra line.
    double grownHeight(const ReportControl &c, int row);

    struct Placed
    {
        double top = 0;
        double height = 0;
    };

    // Where each control of a section prints for a row: a growing control
    // pushes down the controls that start below its designed bottom.
    QVector<Placed> placeControls(const ReportSection &s, int row);

    double sectionHeight(const ReportSection &s, int row);

    void paintControl(QPainter &painter, const ReportControl &c, double y, double height, int row, int pageNumber,
                      int pageCount);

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

} // namespace ReportRenderer
