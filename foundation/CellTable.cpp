#include "CellTable.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

// A cell is 8 bytes: a real number as its own bits, anything else under a
// tag in the top 16 bits, a pattern no real number read from a database
// has (a NaN with a payload; such a number is kept aside as it came).
using Cell = quint64;

enum Tag : quint64 {
    TextTag = 0xFFF9, // text block start (32 bits) and length (16 bits)
    IntTag = 0xFFFA,
    LongLongTag = 0xFFFB, // within 48 bits
    NullTag = 0xFFFC, // the null value's type
    OtherTag = 0xFFFD, // place among the values kept aside
};

constexpr int TagShift = 48;
constexpr quint64 PayloadMask = (quint64(1) << TagShift) - 1;
constexpr qint64 LongLongLimit = qint64(1) << (TagShift - 1);

constexpr Cell tagged(Tag tag, quint64 payload)
{
    return (quint64(tag) << TagShift) | (payload & PayloadMask);
}

bool isTagged(Cell c)
{
    const quint64 top = c >> TagShift;
    return top >= TextTag && top <= OtherTag;
}

// Values in blocks of a fixed size that never move: growing adds a block
// instead of copying all before it.
template<typename T, int Bits>
class Blocks
{
public:
    static constexpr qsizetype BlockSize = qsizetype(1) << Bits;

    Blocks() = default;
    Blocks(const Blocks &other) : m_size(other.m_size)
    {
        for (qsizetype i = 0; i < qsizetype(other.m_blocks.size()); ++i) {
            m_blocks.push_back(newBlock());
            const qsizetype used = std::min(BlockSize, m_size - i * BlockSize);
            std::copy(other.m_blocks[size_t(i)], other.m_blocks[size_t(i)] + used, m_blocks.back());
        }
    }
    Blocks &operator=(const Blocks &) = delete;
    ~Blocks()
    {
        for (T *block : m_blocks)
            delete[] block;
    }

    qsizetype size() const { return m_size; }
    const T &at(qsizetype i) const { return m_blocks[size_t(i >> Bits)][size_t(i & (BlockSize - 1))]; }
    T *tail(qsizetype n) // room for n values in one block (n <= BlockSize); the first of them
    {
        if (m_blocks.empty() || (m_size & (BlockSize - 1)) + n > BlockSize || (m_size & (BlockSize - 1)) == 0) {
            if (!m_blocks.empty() && (m_size & (BlockSize - 1)) != 0)
                m_size = qsizetype(m_blocks.size()) << Bits; // the rest of the block stays unused
            if (qsizetype(m_blocks.size()) * BlockSize <= m_size)
                m_blocks.push_back(newBlock());
        }
        T *first = &m_blocks[size_t(m_size >> Bits)][size_t(m_size & (BlockSize - 1))];
        m_size += n;
        return first;
    }

private:
    std::vector<T *> m_blocks;
    qsizetype m_size = 0;

    static T *newBlock() { return new T[size_t(BlockSize)]; }
};

} // namespace

struct CellTable::Data : QSharedData
{
    Blocks<Cell, 13> cells;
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
    const Cell c = d->cells.at(d->rows.at(row).first + field);
    if (!isTagged(c)) {
        double real;
        memcpy(&real, &c, sizeof real);
        return QVariant(real);
    }
    const quint64 payload = c & PayloadMask;
    switch (c >> TagShift) {
    case TextTag: {
        // An empty text stays an empty text, not a null one.
        const qsizetype size = qsizetype(payload & 0xFFFF);
        if (size == 0)
            return QVariant(QStringLiteral(""));
        return QVariant(QString(reinterpret_cast<const QChar *>(&d->text.at(qsizetype(payload >> 16))), size));
    }
    case IntTag:
        return QVariant(int(quint32(payload)));
    case LongLongTag:
        return QVariant(qlonglong(payload) - (payload >= quint64(LongLongLimit) ? qint64(1) << TagShift : 0));
    case NullTag:
        return QVariant(QMetaType(int(payload)));
    default:
        return d->others.at(qsizetype(payload));
    }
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
        Cell c = 0;
        bool aside = true;
        const int type = v.typeId();
        if (type == QMetaType::QString) {
            const QString &s = *static_cast<const QString *>(v.constData());
            const quint64 at = quint64(data.text.size());
            if (!s.isNull() && s.size() <= data.text.BlockSize && at + quint64(s.size()) <= 0xFFFFFFFFu) {
                if (s.size() > 0) {
                    char16_t *to = data.text.tail(s.size());
                    memcpy(to, s.constData(), size_t(s.size()) * sizeof(char16_t));
                    c = tagged(TextTag, (quint64(data.text.size() - s.size()) << 16) | quint64(s.size()));
                } else {
                    c = tagged(TextTag, 0);
                }
                aside = false;
            } else if (v.isNull()) {
                c = tagged(NullTag, quint32(type));
                aside = false;
            }
        } else if (v.isNull()) {
            c = tagged(NullTag, quint32(type));
            aside = false;
        } else if (type == QMetaType::Double) {
            memcpy(&c, v.constData(), sizeof c);
            aside = isTagged(c);
        } else if (type == QMetaType::LongLong) {
            const qint64 whole = *static_cast<const qlonglong *>(v.constData());
            if (whole >= -LongLongLimit && whole < LongLongLimit) {
                c = tagged(LongLongTag, quint64(whole));
                aside = false;
            }
        } else if (type == QMetaType::Int) {
            c = tagged(IntTag, quint32(*static_cast<const int *>(v.constData())));
            aside = false;
        }
        if (aside) {
            *data.others.tail(1) = v;
            c = tagged(OtherTag, quint64(data.others.size() - 1));
        }
        if (cells)
            cells[i] = c;
        else
            *data.cells.tail(1) = c;
    }
    data.rows.append({first, qint32(count)});
    return rowCount() - 1;
}

void CellTable::clear()
{
    d = new Data;
}
