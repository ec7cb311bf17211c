#!/usr/bin/python3
# Writes goods.xls, the workbook the goods-import test reads: a heading row
# and three goods rows on "Sheet1"; the third row's key (W003) is one the test
# stores beforehand, a price cell holds letters and a stock cell is empty.
# no_key.xls: the second goods row has no key, the first empty text cells.
# blank_rows.xls: blank sheet rows between goods; on "Sheet1" the keys are
# numbers and one is missing, on "Sheet2" a key comes back after a blank row,
# on "Sheet3" and "Sheet4" a price and a cost pass what an amount takes; on
# "Sheet5" text cells hold figures grouped by thousands, then a price "1,5".
# prices.xls: prices below the fen, then one whose binary value reads
# 123456789.9899999946.
# Needs Debian's python3-xlwt. Run from this folder: ./make_goods_xls.py
import xlwt

book = xlwt.Workbook(encoding="utf-8")
sheet = book.add_sheet("Sheet1")
headings = ["商品编号", "商品名称", "计量单位", "助记符", "单价",
            "所属类别名称", "所属类别编号", "当前库存", "最低库存", "成本价"]
rows = [
    ["W001", "青岛啤酒", "瓶", "qdpj", 12.5, "酒水", "T01", 24, 6, 4.2],
    ["W002", "爆米花", "份", "bmh", "abc", "小吃", "T02", None, 2, 3],
    ["W003", "矿泉水", "瓶", "kqs", 5, "酒水", "T01", 10, 3, 1],
]
for c, h in enumerate(headings):
    sheet.write(0, c, h)
for r, row in enumerate(rows, start=1):
    for c, v in enumerate(row):
        if v is not None:
            sheet.write(r, c, v)
book.save("goods.xls")

# A sheet with the headings only.
empty = xlwt.Workbook(encoding="utf-8")
s = empty.add_sheet("Sheet1")
for c, h in enumerate(headings):
    s.write(0, c, h)
empty.save("headings_only.xls")

# A row without a key between two good ones; the first leaves its mnemonic
# and type key empty.
nokey = xlwt.Workbook(encoding="utf-8")
s = nokey.add_sheet("Sheet1")
for c, h in enumerate(headings):
    s.write(0, c, h)
for r, row in enumerate([
    ["W101", "可乐", "听", None, 3, "酒水", None, 12, 2, 1.5],
    [None, "雪碧", "听", "xb", 3, "酒水", "T01", 12, 2, 1.5],
    ["W103", "矿泉水", "瓶", "kqs", 2, "酒水", "T01", 10, 3, 1],
], start=1):
    for c, v in enumerate(row):
        if v is not None:
            s.write(r, c, v)
nokey.save("no_key.xls")

# Blank rows shift the preview away from the sheet's row numbers.
blank = xlwt.Workbook(encoding="utf-8")
for name, rows in [
    ("Sheet1", {1: [101, "可乐", "听", "kl", 3, "酒水", "T01", 12, 2, 1.5],
                3: [None, "雪碧", "听", "xb", 3, "酒水", "T01", 12, 2, 1.5],
                4: [103, "矿泉水", "瓶", "kqs", 2, "酒水", "T01", 10, 3, 1]}),
    ("Sheet2", {1: ["W201", "可乐", "听", "kl", 3, "酒水", "T01", 12, 2, 1.5],
                3: ["W202", "雪碧", "听", "xb", 3, "酒水", "T01", 12, 2, 1.5],
                4: ["W201", "矿泉水", "瓶", "kqs", 2, "酒水", "T01", 10, 3, 1]}),
    # The most an amount takes, then a price and a cost past it.
    ("Sheet3", {1: ["W301", "金卡套餐", "套", "jk", 99999999.99, "套餐", "T01", 1, 0, 99999999.99],
                3: ["W302", "雪碧", "听", "xb", 123456789012.5, "酒水", "T01", 12, 2, 1.5],
                4: ["W303", "矿泉水", "瓶", "kqs", 2, "酒水", "T01", 10, 3, 1]}),
    ("Sheet4", {1: ["W401", "可乐", "听", "kl", 3, "酒水", "T01", 12, 2, 1.5],
                3: ["W402", "雪碧", "听", "xb", 3, "酒水", "T01", 12, 2, 123456789012.5],
                4: ["W403", "矿泉水", "瓶", "kqs", 2, "酒水", "T01", 10, 3, 1]}),
    ("Sheet5", {1: ["W501", "果盘", "盘", "gp", "1,100", "小吃", "T02", "1,200", 2, "1,050.5"],
                3: ["W502", "雪碧", "听", "xb", "1,5", "酒水", "T01", 12, 2, 1.5],
                4: ["W503", "矿泉水", "瓶", "kqs", 2, "酒水", "T01", 10, 3, 1]}),
]:
    s = blank.add_sheet(name)
    for c, h in enumerate(headings):
        s.write(0, c, h)
    for r, row in rows.items():
        for c, v in enumerate(row):
            if v is not None:
                s.write(r, c, v)
blank.save("blank_rows.xls")

# Prices below the fen, then one past what an amount takes.
prices = xlwt.Workbook(encoding="utf-8")
s = prices.add_sheet("Sheet1")
for c, h in enumerate(headings):
    s.write(0, c, h)
for r, row in enumerate([
    ["W501", "可乐", "听", "kl", 6.665, "酒水", "T01", 12, 2, 4.444],
    ["W502", "爆米花", "份", "bmh", 123456789.99, "小吃", "T02", 1, 0, 1],
], start=1):
    for c, v in enumerate(row):
        if v is not None:
            s.write(r, c, v)
prices.save("prices.xls")
