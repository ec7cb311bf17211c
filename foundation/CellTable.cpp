#include "CellTable.h"

#include <QString>

#include <algorithm>
#include <memory>
#include <vector>

#include <limits>

namespace {

enum class Kind : qint32 { Text, Int, LongLong, Double, Null, Other };

struct Cell
{
    Kind kind;
    qint32 size; // a text's length
    union {
        qint64 whole; // also a null value's type
        double real;
        qint64 at; // a text's start in the text blocks, an other value's place
    };
};

// Values in blocks of a fixed size that never move: growing adds a block
// instead of copying all before it, and a block is small enough that the
// memory of the fill before is used again.
template<typename T, int Bits>
class Blocks
{
public:
    static constexpr qsizetype BlockSize = qsizetype(1) << Bits;

    Blocks() = default;
    Blocks(const Blocks &other) : m_size(other.m_size)
    {
        for (qsizetype i = 0; i < qsizetype(other.m_blocks.size()); ++i) {
            m_blocks.push_back(std::unique_ptr<T[]>(new T[size_t(BlockSize)]));
            const qsizetype used = std::min(BlockSize, m_size - i * BlockSize);
            std::copy(other.m_blocks[size_t(i)].get(), other.m_blocks[size_t(i)].get() + used, m_blocks.back().get());
        }
    }
    Blocks &operator=(const Blocks &) = delete;

    qsizetype size() const { return m_size; }
    const T &at(qsizetype i) const { return m_blocks[size_t(i >> Bits)][size_t(i & (BlockSize - 1))]; }
    T *tail(qsizetype n) // room for n values in one block (n <= BlockSize); the first of them
    {
        if (m_blocks.empty() || (m_size & (BlockSize - 1)) + n > BlockSize || (m_size & (BlockSize - 1)) == 0) {
            if (!m_blocks.empty() && (m_size & (BlockSize - 1)) != 0)
                m_size = qsizetype(m_blocks.size()) << Bits; // the rest of the block stays unused
            if (qsizetype(m_blocks.size()) * BlockSize <= m_size)
                m_blocks.push_back(std::unique_ptr<T[]>(new T[size_t(BlockSize)]));
        }
        T *first = &m_blocks[size_t(m_size >> Bits)][size_t(m_size & (BlockSize - 1))];
        m_size += n;
        return first;
    }
    void reserveBlocks(qsizetype values) { m_blocks.reserve(size_t((values >> Bits) + 1)); }

private:
    std::vector<std::unique_ptr<T[]>> m_blocks;
    qsizetype m_size = 0;
};

} // namespace

struct CellTable::Data : QSharedData
{
    Blocks<Cell, 12> cells;
    // Where each row's cells start and how many there are.
    QVector<std::pair<qint32, qint32>> rows;
    Blocks<char16_t, 15> text; // a text lies within one block
    Blocks<QVariant, 11> others;
};

CellTable::CellTable() : d(new Data)
{}

CellTable::CellTable(const CellTable &other) = default;
CellTable &CellTable::operator=(const CellTable &other) = default;
CellTable::~CellTable() = default;

int CellTable::rowCount() const
{
    return int(d->rows.size());
}

int CellTable::fieldCount(int row) const
{
    if (row < 0 || row >= rowCount())
        return 0;
    return d->rows.at(row).second;
}

QVariant CellTable::value(int row, int field) const
{
    if (field < 0 || field >= fieldCount(row))
        return QVariant();
    const Cell &c = d->cells.at(d->rows.at(row).first + field);
    switch (c.kind) {
    case Kind::Text:
        // An empty text stays an empty text, not a null one.
        return c.size == 0 ? QVariant(QStringLiteral(""))
                           : QVariant(QString(reinterpret_cast<const QChar *>(&d->text.at(c.at)), qsizetype(c.size)));
    case Kind::Int:
        return QVariant(int(c.whole));
    case Kind::LongLong:
        return QVariant(qlonglong(c.whole));
    case Kind::Double:
        return QVariant(c.real);
    case Kind::Null:
        return QVariant(QMetaType(int(c.whole)));
    case Kind::Other:
        break;
    }
    return d->others.at(c.at);
}

int CellTable::addRow(const QVariant *values, int count)
{
    Data &data = *d;
    count = std::max(count, 0);
    // A row's cells lie within one block unless it is wider than a block.
    Cell *cells = count > 0 && count <= data.cells.BlockSize ? data.cells.tail(count) : nullptr;
    const qint32 first = qint32(data.cells.size() - (cells ? count : 0));
    for (int i = 0; i < count; ++i) {
        const QVariant &v = values[i];
        Cell c;
        c.size = 0;
        c.whole = 0;
        c.kind = Kind::Other;
        if (v.isNull()) {
            c.kind = Kind::Null;
            c.whole = v.typeId();
        } else {
            switch (v.typeId()) {
            case QMetaType::QString: {
                const QString &s = *static_cast<const QString *>(v.constData());
                if (s.isNull() || s.size() > data.text.BlockSize)
                    break;
                c.kind = Kind::Text;
                c.size = qint32(s.size());
                if (c.size > 0) {
                    char16_t *to = data.text.tail(s.size());
                    c.at = data.text.size() - s.size();
                    std::copy(s.utf16(), s.utf16() + s.size(), to);
                }
                break;
            }
            case QMetaType::Int:
                c.kind = Kind::Int;
                c.whole = *static_cast<const int *>(v.constData());
                break;
            case QMetaType::LongLong:
                c.kind = Kind::LongLong;
                c.whole = *static_cast<const qlonglong *>(v.constData());
                break;
            case QMetaType::Double:
                c.kind = Kind::Double;
                c.real = *static_cast<const double *>(v.constData());
                break;
            default:
                break;
            }
        }
        if (c.kind == Kind::Other) {
            *data.others.tail(1) = v;
            c.at = data.others.size() - 1;
        }
        if (cells)
            cells[i] = c;
        else
            *data.cells.tail(1) = c;
    }
    data.rows.append({first, qint32(count)});
    return rowCount() - 1;
}

void CellTable::reserve(int rows, int fieldsPerRow)
{
    d->rows.reserve(rows);
    d->cells.reserveBlocks(qsizetype(rows) * fieldsPerRow);
}

void CellTable::clear()
{
    d = new Data;
}
