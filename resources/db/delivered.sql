-- Rows the database arrives with: the catalogue of rights, the built-in
-- administrator with every right granted, the column configuration of the
-- lists that need one from the start, and the database version.

-- Catalogue of rights. Codes are compared exactly: "C030" and "C30" are
-- two different rights, as are "S01"/"S010" and "S02"/"S020".
INSERT INTO SysPuissance (SysPuissanceID, sysPuissanceName, Description, orderby) VALUES
    ('C001', '计费标准设置', '营业设置', 1),
    ('C002', '包厢类型设置', '营业设置', 2),
    ('C003', '包厢手牌设置', '营业设置', 3),
    ('C004', '商品分类设置', '营业设置', 4),
    ('C005', '商品及服务设置', '营业设置', 5),
    ('C006', '商品折扣时段设置', '营业设置', 6),
    ('C007', '会员等级设置', '会员管理', 7),
    ('C008', '会员资料及密码', '会员管理', 8),
    ('C010', '顾客预订管理', '日常营业', 9),
    ('C011', '查看预订', '日常营业', 10),
    ('C012', '供应商及员工资料', '基础资料', 11),
    ('C013', '其它设置', '营业设置', 12),
    ('C015', '储卡充值', '会员管理', 13),
    ('C020', '储卡充值记录', '会员管理', 14),
    ('C025', '商品进货', '库存管理', 15),
    ('C027', '进货记录', '库存管理', 16),
    ('C028', '报溢报损记录', '库存管理', 17),
    ('C030', '商品报溢报损', '库存管理', 18),
    ('C040', '收银对帐', '营业统计', 19),
    ('C043', '收银对帐记录', '营业统计', 20),
    ('C26', '供应商列表', '库存管理', 21),
    ('C30', '库存情况', '库存管理', 22),
    ('D001', '顾客开单', '日常营业', 23),
    ('D002', '增加消费', '日常营业', 24),
    ('D003', '顾客结帐及挂帐结算', '日常营业', 25),
    ('D004', '暂停使用包厢', '日常营业', 26),
    ('D005', '恢复使用包厢', '日常营业', 27),
    ('D006', '换台', '日常营业', 28),
    ('D007', '免单', '日常营业', 29),
    ('D008', '挂帐', '日常营业', 30),
    ('D010', '并台', '日常营业', 31),
    ('D015', '外卖收银', '日常营业', 32),
    ('D020', '赠送商品', '日常营业', 33),
    ('F001', '营业查询', '营业统计', 34),
    ('F002', '营业利润统计', '营业统计', 35),
    ('F003', '销售排行', '营业统计', 36),
    ('F010', '操作日志', '系统管理', 37),
    ('F012', '删除全部日志', '系统管理', 38),
    ('F015', '日志保留设置', '系统管理', 39),
    ('F020', '统计图表', '营业统计', 40),
    ('S01', '操作员及权限', '系统管理', 41),
    ('S010', '导出商品资料', '系统管理', 42),
    ('S011', '导入商品资料', '系统管理', 43),
    ('S02', '数据管理', '系统管理', 44),
    ('S050', '数据库维护', '系统管理', 45);

-- The built-in administrator: login "admin", no password until one is set,
-- active, with generous allowances for discounts and earlier close times.
INSERT INTO Operator (OperatorID, operatorname, LoginName, pw, discount, Closetimeset, Description, State)
    VALUES ('ph158', '系统管理员', 'admin', '', 9999, 1440, '系统内置管理员', 0);

-- Every right of the catalogue granted to the administrator.
INSERT INTO Puissance (OperatorID, SysPuissanceID, isHave)
    SELECT 'ph158', SysPuissanceID, 1 FROM SysPuissance ORDER BY orderby;

-- Bills on account in checkout: the bill key first (item key), the amount
-- due as the second shown column (the list's total adds it up).
INSERT INTO XK_FormControl (FormControlName, colname, coltitle, ColWidth, ColOrder, IsShow, ShowValue, DisplayCase) VALUES
    ('frmCloseHouse-lvwPayAfter', 'ExpenseID', '消费单号', 1750, 1, 'Y', '', 0),
    ('frmCloseHouse-lvwPayAfter', 'oughtMoney', '应收金额', 1200, 2, 'Y', '', 0),
    ('frmCloseHouse-lvwPayAfter', 'jzr', '结帐人', 1000, 3, 'Y', '', 0),
    ('frmCloseHouse-lvwPayAfter', 'markerCode', '手工单号', 1200, 4, 'Y', '', 0),
    ('frmCloseHouse-lvwPayAfter', 'CustomerCode', '会员编号', 1200, 5, 'Y', '', 0),
    ('frmCloseHouse-lvwPayAfter', 'OpenTime', '开单时间', 2200, 6, 'Y', '2,H', 0),
    ('frmCloseHouse-lvwPayAfter', 'CloseTime', '挂帐时间', 2200, 7, 'Y', '2,H', 0),
    ('frmCloseHouse-lvwPayAfter', 'theMoney', '包厢费', 1000, 8, 'Y', '', 0),
    ('frmCloseHouse-lvwPayAfter', 'CloseOperator', '收银员', 1000, 9, 'Y', '', 0),
    ('frmCloseHouse-lvwPayAfter', 'CloseDesc', '结帐备注', 2000, 10, 'Y', '', 0);

-- Room types in the options window: the type key first (hidden, item key).
INSERT INTO XK_FormControl (FormControlName, colname, coltitle, ColWidth, ColOrder, IsShow, ShowValue, DisplayCase) VALUES
    ('frmOption-lvwHouseAssort', 'AssortID', '分类编号', 1000, 1, 'N', '', 0),
    ('frmOption-lvwHouseAssort', 'AssortName', '分类名称', 1800, 2, 'Y', '', 0),
    ('frmOption-lvwHouseAssort', 'PayLevelName', '计费标准', 1800, 3, 'Y', '', 0),
    ('frmOption-lvwHouseAssort', 'PayLevelID', '计费标准编号', 1000, 4, 'N', '', 0);

-- The operation log: the key first (hidden, item key), the time to the minute.
INSERT INTO XK_FormControl (FormControlName, colname, coltitle, ColWidth, ColOrder, IsShow, ShowValue, DisplayCase) VALUES
    ('frmLog-lvwThis', 'logid', '日志编号', 1800, 1, 'N', '', 0),
    ('frmLog-lvwThis', 'Logdate', '时间', 2200, 2, 'Y', '2,H', 0),
    ('frmLog-lvwThis', 'theOperator', '操作员', 1000, 3, 'Y', '', 0),
    ('frmLog-lvwThis', 'theModel', '模块', 1200, 4, 'Y', '', 0),
    ('frmLog-lvwThis', 'theDoName', '操作', 1500, 5, 'Y', '', 0),
    ('frmLog-lvwThis', 'Dotype', '类型', 700, 6, 'Y', '', 0),
    ('frmLog-lvwThis', 'dook', '结果', 700, 7, 'Y', '', 0),
    ('frmLog-lvwThis', 'theContent', '内容', 4500, 8, 'Y', '', 0);

-- Suppliers: the key first (hidden, item key), then the names people read.
INSERT INTO XK_FormControl (FormControlName, colname, coltitle, ColWidth, ColOrder, IsShow, ShowValue, DisplayCase) VALUES
    ('frmSupplierList-lvwThis', 'SupplierID', '编号', 1000, 1, 'N', '', 0),
    ('frmSupplierList-lvwThis', 'SupplierName', '名称', 2200, 2, 'Y', '', 0),
    ('frmSupplierList-lvwThis', 'linkmanname', '联系人', 1000, 3, 'Y', '', 0),
    ('frmSupplierList-lvwThis', 'phone', '电话', 1400, 4, 'Y', '', 0),
    ('frmSupplierList-lvwThis', 'movephone', '手机', 1400, 5, 'Y', '', 0),
    ('frmSupplierList-lvwThis', 'tax', '传真', 1200, 6, 'Y', '', 0),
    ('frmSupplierList-lvwThis', 'Address', '地址', 2400, 7, 'Y', '', 0),
    ('frmSupplierList-lvwThis', 'email', '邮箱', 1500, 8, 'Y', '', 0),
    ('frmSupplierList-lvwThis', 'QQ', 'QQ', 1200, 9, 'Y', '', 0),
    ('frmSupplierList-lvwThis', 'msn', 'MSN', 1500, 10, 'Y', '', 0),
    ('frmSupplierList-lvwThis', 'WEb', '网址', 2000, 11, 'Y', '', 0),
    ('frmSupplierList-lvwThis', 'PrincipalName', '负责人', 1000, 12, 'Y', '', 0),
    ('frmSupplierList-lvwThis', 'Principalphone', '负责人电话', 1400, 13, 'Y', '', 0),
    ('frmSupplierList-lvwThis', 'Principalmovephone', '负责人手机', 1400, 14, 'Y', '', 0),
    ('frmSupplierList-lvwThis', 'thememo', '说明', 2400, 15, 'Y', '', 0);

-- Stock document browsers: the document or line key first (hidden, item key).
INSERT INTO XK_FormControl (FormControlName, colname, coltitle, ColWidth, ColOrder, IsShow, ShowValue, DisplayCase) VALUES
    ('frmWareInList-lvwThis', 'WareInID', '单据号', 1800, 1, 'N', '', 0),
    ('frmWareInList-lvwThis', 'InTime', '进货日期', 1600, 2, 'Y', '2,A', 0),
    ('frmWareInList-lvwThis', 'theCode', '单据编号', 1200, 3, 'Y', '', 0),
    ('frmWareInList-lvwThis', 'sumMoney', '合计金额', 1200, 4, 'Y', '', 0),
    ('frmWareInList-lvwThis', 'thejb', '经办人', 1000, 5, 'Y', '', 0),
    ('frmWareInList-lvwThis', 'createname', '制单人', 1000, 6, 'Y', '', 0),
    ('frmWareInList-lvwThis', 'theDesc', '备注', 2500, 7, 'Y', '', 0),
    ('frmWareInList-lvwList', 'WareInListID', '明细号', 1800, 1, 'N', '', 0),
    ('frmWareInList-lvwList', 'WareName', '商品名称', 2000, 2, 'Y', '', 0),
    ('frmWareInList-lvwList', 'wareUnit', '单位', 800, 3, 'Y', '', 0),
    ('frmWareInList-lvwList', 'num', '数量', 900, 4, 'Y', '', 0),
    ('frmWareInList-lvwList', 'Price', '单价', 1000, 5, 'Y', '', 0),
    ('frmWareInList-lvwList', 'theMoney', '金额', 1200, 6, 'Y', '', 0),
    ('frmWareInList-lvwList', 'wareDesc', '备注', 2500, 7, 'Y', '', 0),
    ('frmWareInList-lvwWareinList', 'WareInListID', '明细号', 1800, 1, 'N', '', 0),
    ('frmWareInList-lvwWareinList', 'InTime', '进货日期', 1600, 2, 'Y', '2,A', 0),
    ('frmWareInList-lvwWareinList', 'theCode', '单据编号', 1200, 3, 'Y', '', 0),
    ('frmWareInList-lvwWareinList', 'WareName', '商品名称', 2000, 4, 'Y', '', 0),
    ('frmWareInList-lvwWareinList', 'wareUnit', '单位', 800, 5, 'Y', '', 0),
    ('frmWareInList-lvwWareinList', 'num', '数量', 900, 6, 'Y', '', 0),
    ('frmWareInList-lvwWareinList', 'Price', '单价', 1000, 7, 'Y', '', 0),
    ('frmWareInList-lvwWareinList', 'theMoney', '金额', 1200, 8, 'Y', '', 0),
    ('frmWareInList-lvwWareinList', 'thejb', '经办人', 1000, 9, 'Y', '', 0),
    ('frmWareInList-lvwWareinList', 'wareDesc', '备注', 2500, 10, 'Y', '', 0),
    ('frmWareLossList-lvwThis', 'WareLossID', '单据号', 1800, 1, 'N', '', 0),
    ('frmWareLossList-lvwThis', 'InTime', '单据日期', 1600, 2, 'Y', '2,A', 0),
    ('frmWareLossList-lvwThis', 'theCode', '单据编号', 1200, 3, 'Y', '', 0),
    ('frmWareLossList-lvwThis', 'thejb', '经办人', 1000, 4, 'Y', '', 0),
    ('frmWareLossList-lvwThis', 'createname', '制单人', 1000, 5, 'Y', '', 0),
    ('frmWareLossList-lvwThis', 'theDesc', '备注', 2500, 6, 'Y', '', 0),
    ('frmWareLossList-lvwList', 'WareLossListID', '明细号', 1800, 1, 'N', '', 0),
    ('frmWareLossList-lvwList', 'WareName', '商品名称', 2000, 2, 'Y', '', 0),
    ('frmWareLossList-lvwList', 'wareUnit', '单位', 800, 3, 'Y', '', 0),
    ('frmWareLossList-lvwList', 'num', '数量', 900, 4, 'Y', '', 0),
    ('frmWareLossList-lvwList', 'Price', '单价', 1000, 5, 'Y', '', 0),
    ('frmWareLossList-lvwList', 'theMoney', '金额', 1200, 6, 'Y', '', 0),
    ('frmWareLossList-lvwList', 'wareDesc', '备注', 2500, 7, 'Y', '', 0),
    ('frmWareLossList-lvwWareinList', 'WareLossListID', '明细号', 1800, 1, 'N', '', 0),
    ('frmWareLossList-lvwWareinList', 'InTime', '单据日期', 1600, 2, 'Y', '2,A', 0),
    ('frmWareLossList-lvwWareinList', 'theCode', '单据编号', 1200, 3, 'Y', '', 0),
    ('frmWareLossList-lvwWareinList', 'WareName', '商品名称', 2000, 4, 'Y', '', 0),
    ('frmWareLossList-lvwWareinList', 'wareUnit', '单位', 800, 5, 'Y', '', 0),
    ('frmWareLossList-lvwWareinList', 'num', '数量', 900, 6, 'Y', '', 0),
    ('frmWareLossList-lvwWareinList', 'Price', '单价', 1000, 7, 'Y', '', 0),
    ('frmWareLossList-lvwWareinList', 'theMoney', '金额', 1200, 8, 'Y', '', 0),
    ('frmWareLossList-lvwWareinList', 'thejb', '经办人', 1000, 9, 'Y', '', 0),
    ('frmWareLossList-lvwWareinList', 'wareDesc', '备注', 2500, 10, 'Y', '', 0);

INSERT INTO pSetup (setupname, setupvalue) VALUES ('dbver', '1.0');

-- Operation-log retention as the retention window offers it first: by days, 30.
INSERT INTO pSetup (setupname, setupvalue) VALUES ('LogType', '0'), ('LogSaveNumber', '30');

-- The member list's two record pages: the top-up or bill key first (item key).
INSERT INTO XK_FormControl (FormControlName, colname, coltitle, ColWidth, ColOrder, IsShow, ShowValue, DisplayCase) VALUES
    ('frmMemberList-lvwChongzhi', 'chongzhiid', '充值单号', 1800, 1, 'N', '', 0),
    ('frmMemberList-lvwChongzhi', 'OperatorTime', '充值时间', 2200, 2, 'Y', '2,H', 0),
    ('frmMemberList-lvwChongzhi', 'factpay', '实收金额', 1200, 3, 'Y', '', 0),
    ('frmMemberList-lvwChongzhi', 'thismemoney', '充值金额', 1200, 4, 'Y', '', 0),
    ('frmMemberList-lvwChongzhi', 'operatorname', '操作员', 1000, 5, 'Y', '', 0),
    ('frmMemberList-lvwChongzhi', 'Description', '备注说明', 2000, 6, 'Y', '', 0),
    ('frmMemberList-lvwExpense', 'ExpenseID', '消费单号', 1750, 1, 'Y', '', 0),
    ('frmMemberList-lvwExpense', 'CloseTime', '结帐时间', 2200, 2, 'Y', '2,H', 0),
    ('frmMemberList-lvwExpense', 'oughtMoney', '应收金额', 1200, 3, 'Y', '', 0),
    ('frmMemberList-lvwExpense', 'factpay', '结算金额', 1200, 4, 'Y', '', 0),
    ('frmMemberList-lvwExpense', 'chongzhipay', '储卡支付', 1200, 5, 'Y', '', 0),
    ('frmMemberList-lvwExpense', 'CashPay', '现金支付', 1200, 6, 'Y', '', 0),
    ('frmMemberList-lvwExpense', 'CloseOperator', '收银员', 1000, 7, 'Y', '', 0),
    ('frmMemberList-lvwExpense', 'CloseDesc', '结帐备注', 2000, 8, 'Y', '', 0);

-- The staff list: the employee key first (hidden, item key), then the details
-- as the editor labels them.
INSERT INTO XK_FormControl (FormControlName, colname, coltitle, ColWidth, ColOrder, IsShow, ShowValue, DisplayCase) VALUES
    ('frmEmployeeList-lvwThis', 'EmployeeID', '员工编码', 1800, 1, 'N', '', 0),
    ('frmEmployeeList-lvwThis', 'Employeecode', '员工编号', 1300, 2, 'Y', '', 0),
    ('frmEmployeeList-lvwThis', 'EmployeeName', '姓名', 1000, 3, 'Y', '', 0),
    ('frmEmployeeList-lvwThis', 'Sex', '性别', 600, 4, 'Y', '', 0),
    ('frmEmployeeList-lvwThis', 'EmployeeBorn', '生日', 1500, 5, 'Y', '2,A', 0),
    ('frmEmployeeList-lvwThis', 'State', '在职状态', 1000, 6, 'Y', '1,0在职|1停职', 0),
    ('frmEmployeeList-lvwThis', 'EmployeePhone', '电话', 1400, 7, 'Y', '', 0),
    ('frmEmployeeList-lvwThis', 'movephone', '手机', 1400, 8, 'Y', '', 0),
    ('frmEmployeeList-lvwThis', 'IDCard', '身份证号', 2000, 9, 'Y', '', 0),
    ('frmEmployeeList-lvwThis', 'Fax', '传真', 1200, 10, 'Y', '', 0),
    ('frmEmployeeList-lvwThis', 'Postcode', '邮编', 800, 11, 'Y', '', 0),
    ('frmEmployeeList-lvwThis', 'email', '电子邮箱', 1800, 12, 'Y', '', 0),
    ('frmEmployeeList-lvwThis', 'EmployeeAddress', '通讯地址', 2400, 13, 'Y', '', 0),
    ('frmEmployeeList-lvwThis', 'EmployeeDesc', '备注说明', 2400, 14, 'Y', '', 0);
