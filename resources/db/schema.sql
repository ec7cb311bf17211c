-- Database of the venue: every table the program reads or writes.
--
-- Conventions
--  * Declared types tell the record-set layer the kind of each field:
--    TEXT (short texts, keys included), INTEGER (32-bit whole numbers),
--    SMALLINT (16-bit whole numbers and 1/0 flags), DOUBLE, SINGLE,
--    CURRENCY (money in yuan), DATETIME, BLOB (pictures).
--  * Money columns are declared CURRENCY and hold REAL values with at most
--    four decimals; the program reads them back into its exact Money type.
--  * Date-times are stored as text "yyyy-MM-dd HH:mm:ss" (a stock document's
--    date as its day at "00:00:00", so period bounds and the equality of a
--    one-day period meet it); text of this shape sorts in time order.
--  * Every text column compares without regard to letter case
--    (COLLATE NOCASE), as login names, codes and keys always have.
--  * Keys are texts: GetNewID keys (17 or 18 characters), dated serial
--    numbers, or codes typed by users. SQLite texts have no width limit.
--  * Running totals that are changed by relative updates (stock on hand,
--    card balance, points, spending) default to 0 so that an update such as
--    "nownum = nownum - ?" never meets a Null.

-- Room bills: one row per opened room.
CREATE TABLE Expense (
    ExpenseID       TEXT COLLATE NOCASE PRIMARY KEY,
    theid           TEXT COLLATE NOCASE,
    OpenTime        DATETIME,
    State           INTEGER,
    Description     TEXT COLLATE NOCASE,
    openOperator    TEXT COLLATE NOCASE,
    CustomerNum     INTEGER DEFAULT 0,
    markerCode      TEXT COLLATE NOCASE,
    StartMoney      CURRENCY DEFAULT 0,
    IsUseMinMoney   INTEGER DEFAULT 0,
    employeename    TEXT COLLATE NOCASE,
    employeeID      TEXT COLLATE NOCASE,
    PayLevelID      TEXT COLLATE NOCASE,
    payLevelType    INTEGER,
    oldMoney        CURRENCY DEFAULT 0,
    CloseTime       DATETIME,
    CloseOperator   TEXT COLLATE NOCASE,
    CustomerCode    TEXT COLLATE NOCASE,
    jzr             TEXT COLLATE NOCASE,
    CloseDesc       TEXT COLLATE NOCASE,
    theMoney        CURRENCY,
    ExpenseMoney    CURRENCY,
    oughtMoney      CURRENCY,
    NoMoney         CURRENCY,
    freepay         CURRENCY,
    factpay         CURRENCY,
    CashPay         CURRENCY,
    VoucherState    INTEGER,
    Income          CURRENCY,
    chongzhipay     CURRENCY,
    chongzhiIDCare  TEXT COLLATE NOCASE,
    Other2          TEXT COLLATE NOCASE,
    CheckForm       TEXT COLLATE NOCASE
);
CREATE INDEX idx_Expense_State ON Expense (State);
CREATE INDEX idx_Expense_theid ON Expense (theid);
CREATE INDEX idx_Expense_OpenTime ON Expense (OpenTime);
CREATE INDEX idx_Expense_CloseTime ON Expense (CloseTime);
CREATE INDEX idx_Expense_CloseOperator ON Expense (CloseOperator);
CREATE INDEX idx_Expense_CustomerCode ON Expense (CustomerCode);
CREATE INDEX idx_Expense_chongzhiIDCare ON Expense (chongzhiIDCare);

-- Lines of room bills.
CREATE TABLE ExpenseDetail (
    DetailID        TEXT COLLATE NOCASE PRIMARY KEY,
    ExpenseID       TEXT COLLATE NOCASE,
    wareID          TEXT COLLATE NOCASE,
    num             DOUBLE,
    Price           CURRENCY,
    thePrice        CURRENCY,
    ExpenseMoney    CURRENCY,
    oughtMoney      CURRENCY,
    isFree          SMALLINT DEFAULT 0,
    Other1          TEXT COLLATE NOCASE,
    TiChengMoney    CURRENCY DEFAULT 0,
    Income          CURRENCY,
    operatorname    TEXT COLLATE NOCASE,
    ExpenseTime     DATETIME,
    theCode         TEXT COLLATE NOCASE,
    thisCode        TEXT COLLATE NOCASE,
    isPrint1        SMALLINT,
    isPrint2        SMALLINT,
    isPrint3        SMALLINT,
    isPrint4        SMALLINT,
    isPrint5        SMALLINT,
    printNo         TEXT COLLATE NOCASE,
    Description     TEXT COLLATE NOCASE,
    isDel           SMALLINT DEFAULT 0
);
CREATE INDEX idx_ExpenseDetail_ExpenseID ON ExpenseDetail (ExpenseID);
CREATE INDEX idx_ExpenseDetail_thisCode ON ExpenseDetail (thisCode);
CREATE INDEX idx_ExpenseDetail_ExpenseTime ON ExpenseDetail (ExpenseTime);
CREATE INDEX idx_ExpenseDetail_wareID ON ExpenseDetail (wareID);
-- Sales ranking and commission over a long period: each line's goods,
-- employee, bill, time and sums, read in goods order without the table.
CREATE INDEX idx_ExpenseDetail_Ranking ON ExpenseDetail (wareID, Other1, ExpenseID, ExpenseTime, num, oughtMoney,
                                                         TiChengMoney, isDel);

-- Counter sales, keyed by their dated serial number.
CREATE TABLE Outsale (
    ExpenseID       TEXT COLLATE NOCASE PRIMARY KEY,
    OpenTime        DATETIME,
    CloseTime       DATETIME,
    Description     TEXT COLLATE NOCASE,
    openOperator    TEXT COLLATE NOCASE,
    CloseOperator   TEXT COLLATE NOCASE,
    State           INTEGER DEFAULT 0,
    VoucherState    INTEGER DEFAULT 0,
    ExpenseMoney    CURRENCY,
    oughtMoney      CURRENCY,
    NoMoney         CURRENCY,
    factpay         CURRENCY,
    CashPay         CURRENCY,
    Income          CURRENCY,
    CheckForm       TEXT COLLATE NOCASE
);
CREATE INDEX idx_Outsale_OpenTime ON Outsale (OpenTime);
CREATE INDEX idx_Outsale_CloseTime ON Outsale (CloseTime);
CREATE INDEX idx_Outsale_CloseOperator ON Outsale (CloseOperator);

-- Lines of counter sales.
CREATE TABLE OutsaleDetail (
    DetailID        TEXT COLLATE NOCASE PRIMARY KEY,
    ExpenseID       TEXT COLLATE NOCASE,
    wareID          TEXT COLLATE NOCASE,
    num             DOUBLE,
    Price           CURRENCY,
    oughtMoney      CURRENCY,
    ExpenseMoney    CURRENCY,
    isFree          INTEGER DEFAULT 0,
    Description     TEXT COLLATE NOCASE,
    operatorname    TEXT COLLATE NOCASE,
    ExpenseTime     DATETIME,
    theCode         TEXT COLLATE NOCASE,
    thisCode        TEXT COLLATE NOCASE,
    thePrice        CURRENCY,
    Income          CURRENCY,
    isPrint1        INTEGER,
    isPrint2        INTEGER,
    isPrint3        INTEGER,
    isPrint4        INTEGER,
    isPrint5        INTEGER,
    printNo         TEXT COLLATE NOCASE,
    isDel           INTEGER DEFAULT 0
);
CREATE INDEX idx_OutsaleDetail_ExpenseID ON OutsaleDetail (ExpenseID);
CREATE INDEX idx_OutsaleDetail_thisCode ON OutsaleDetail (thisCode);
CREATE INDEX idx_OutsaleDetail_ExpenseTime ON OutsaleDetail (ExpenseTime);

-- The kitchen ticket each line went out on at each station: a line sent to
-- two stations is on two tickets (the line's own printNo keeps the last).
-- isOutsale 0 for a room bill's line (ExpenseDetail), 1 for a counter
-- sale's (OutsaleDetail). Made anew, empty, in a database of an older
-- version (DbSchemaCheck::addedTables); a line numbered there is read by its
-- printNo alone.
CREATE TABLE KitchenTicketLine (
    DetailID        TEXT COLLATE NOCASE,
    isOutsale       SMALLINT,
    station         SMALLINT,
    printNo         TEXT COLLATE NOCASE
);
CREATE UNIQUE INDEX idx_KitchenTicketLine_Line ON KitchenTicketLine (DetailID, isOutsale, station);
CREATE INDEX idx_KitchenTicketLine_printNo ON KitchenTicketLine (printNo);

-- Room reservations; state 0 or more active, -1 cancelled.
CREATE TABLE Reservation (
    ReservationID   TEXT COLLATE NOCASE PRIMARY KEY,
    ReservationTime DATETIME,
    CustomerName    TEXT COLLATE NOCASE,
    CustomerPhone   TEXT COLLATE NOCASE,
    CustomerNum     INTEGER,
    startTime       DATETIME,
    endtime         DATETIME,
    HouseAssortID   TEXT COLLATE NOCASE,
    HouseID         TEXT COLLATE NOCASE,
    operatorname    TEXT COLLATE NOCASE,
    Description     TEXT COLLATE NOCASE,
    state           INTEGER DEFAULT 0
);
CREATE INDEX idx_Reservation_startTime ON Reservation (startTime);

-- Rooms. State: 0 idle, 1 in use, 2 stopped, 3 reserved, 4 locked.
CREATE TABLE The (
    theid           TEXT COLLATE NOCASE PRIMARY KEY,
    theCode         TEXT COLLATE NOCASE NOT NULL UNIQUE,
    AssortID        TEXT COLLATE NOCASE,
    employeeID      TEXT COLLATE NOCASE,
    theDesc         TEXT COLLATE NOCASE,
    State           SMALLINT DEFAULT 0,
    ExpenseID       TEXT COLLATE NOCASE DEFAULT '',
    Other1          TEXT COLLATE NOCASE DEFAULT ''
);
CREATE INDEX idx_The_AssortID ON The (AssortID);

-- Room types with their price plan.
CREATE TABLE TheAssort (
    AssortID        TEXT COLLATE NOCASE PRIMARY KEY,
    AssortName      TEXT COLLATE NOCASE,
    PayLevelID      TEXT COLLATE NOCASE
);

-- Price plans: four day slots of whole hours, by time or buy-out.
CREATE TABLE PayLevel (
    PayLevelID      TEXT COLLATE NOCASE PRIMARY KEY,
    PayLevelName    TEXT COLLATE NOCASE,
    Description     TEXT COLLATE NOCASE,
    payType         SMALLINT DEFAULT 0,
    start1          INTEGER DEFAULT 0,
    end1            INTEGER DEFAULT 0,
    Price1          CURRENCY DEFAULT 0,
    MinMoney1       CURRENCY DEFAULT 0,
    Pricea1         DOUBLE DEFAULT 0,
    MinMoneyA1      CURRENCY DEFAULT 0,
    start2          INTEGER DEFAULT 0,
    end2            INTEGER DEFAULT 0,
    Price2          CURRENCY DEFAULT 0,
    MinMoney2       CURRENCY DEFAULT 0,
    Pricea2         DOUBLE DEFAULT 0,
    MinMoneyA2      CURRENCY DEFAULT 0,
    start3          INTEGER DEFAULT 0,
    end3            INTEGER DEFAULT 0,
    Price3          CURRENCY DEFAULT 0,
    MinMoney3       CURRENCY DEFAULT 0,
    Pricea3         DOUBLE DEFAULT 0,
    MinMoneyA3      CURRENCY DEFAULT 0,
    start4          INTEGER DEFAULT 0,
    end4            INTEGER DEFAULT 0,
    Price4          CURRENCY DEFAULT 0,
    MinMoney4       CURRENCY DEFAULT 0,
    Pricea4         DOUBLE DEFAULT 0,
    MinMoneyA4      CURRENCY DEFAULT 0,
    Unit            SMALLINT DEFAULT 1,
    NotOne          SMALLINT DEFAULT 0,
    PrivilegeTime   INTEGER DEFAULT 0,
    AfterTime       SMALLINT DEFAULT 5,
    MinMoney        CURRENCY DEFAULT 0
);

-- Operators. State: 0 active, 1 disabled. pw holds a salted hash text.
CREATE TABLE Operator (
    OperatorID      TEXT COLLATE NOCASE PRIMARY KEY,
    operatorname    TEXT COLLATE NOCASE,
    LoginName       TEXT COLLATE NOCASE,
    pw              TEXT,
    discount        SINGLE DEFAULT 0,
    Closetimeset    SINGLE DEFAULT 0,
    Description     TEXT COLLATE NOCASE,
    State           SMALLINT DEFAULT 0
);
CREATE INDEX idx_Operator_LoginName ON Operator (LoginName);

-- Rights granted to operators, one row per operator and right.
CREATE TABLE Puissance (
    OperatorID      TEXT COLLATE NOCASE NOT NULL,
    SysPuissanceID  TEXT COLLATE NOCASE NOT NULL,
    isHave          SMALLINT DEFAULT 0
);
CREATE UNIQUE INDEX idx_Puissance_Operator_Code ON Puissance (OperatorID, SysPuissanceID);

-- Catalogue of rights; delivered with the database and never written.
CREATE TABLE SysPuissance (
    SysPuissanceID   TEXT COLLATE NOCASE PRIMARY KEY,
    sysPuissanceName TEXT COLLATE NOCASE,
    Description      TEXT COLLATE NOCASE,
    orderby          INTEGER
);

-- Staff. State: 0 active, 1 suspended.
CREATE TABLE Employee (
    EmployeeID      TEXT COLLATE NOCASE PRIMARY KEY,
    Employeecode    TEXT COLLATE NOCASE,
    EmployeeName    TEXT COLLATE NOCASE,
    Sex             TEXT COLLATE NOCASE,
    EmployeeBorn    DATETIME,
    IDCard          TEXT COLLATE NOCASE,
    EmployeePhone   TEXT COLLATE NOCASE,
    movephone       TEXT COLLATE NOCASE,
    Fax             TEXT COLLATE NOCASE,
    Postcode        TEXT COLLATE NOCASE,
    email           TEXT COLLATE NOCASE,
    EmployeeAddress TEXT COLLATE NOCASE,
    State           SMALLINT DEFAULT 0,
    EmployeeDesc    TEXT COLLATE NOCASE,
    ThisPhoto       BLOB
);

-- The venue's details; the first row is the one in use.
CREATE TABLE CompanyInfo (
    CompanyName     TEXT COLLATE NOCASE,
    companyaddress  TEXT COLLATE NOCASE,
    phone           TEXT COLLATE NOCASE
);

-- Goods and services.
CREATE TABLE Ware (
    WareID          TEXT COLLATE NOCASE PRIMARY KEY,
    WareName        TEXT COLLATE NOCASE,
    Mnemonics       TEXT COLLATE NOCASE,
    wareUnit        TEXT COLLATE NOCASE,
    Price           CURRENCY DEFAULT 0,
    ProcurePrice    CURRENCY DEFAULT 0,
    nownum          DOUBLE DEFAULT 0,
    minnum          DOUBLE DEFAULT 0,
    tiCheng         CURRENCY DEFAULT 0,
    WareTypeID      TEXT COLLATE NOCASE,
    WareCode        TEXT COLLATE NOCASE
);
CREATE INDEX idx_Ware_WareTypeID ON Ware (WareTypeID);
CREATE INDEX idx_Ware_Mnemonics ON Ware (Mnemonics);

-- Goods types with discount and kitchen-station flags.
CREATE TABLE WareType (
    WareTypeID      TEXT COLLATE NOCASE PRIMARY KEY,
    wareTypeName    TEXT COLLATE NOCASE,
    isDoDiscount    SMALLINT DEFAULT 0,
    isNomember      SMALLINT DEFAULT 0,
    isHC            SMALLINT DEFAULT 0,
    isBT            SMALLINT DEFAULT 0,
    isHC3           SMALLINT DEFAULT 0,
    isHC4           SMALLINT DEFAULT 0,
    isHC5           SMALLINT DEFAULT 0
);

-- Hour-slot discount plan of a goods type (key = the type's key).
CREATE TABLE WareLevel (
    WareLevelID     TEXT COLLATE NOCASE PRIMARY KEY,
    WareLevelName   TEXT COLLATE NOCASE,
    start1          INTEGER DEFAULT 0,
    end1            INTEGER DEFAULT 0,
    Discount1       DOUBLE DEFAULT 1,
    start2          INTEGER DEFAULT 0,
    end2            INTEGER DEFAULT 0,
    Discount2       DOUBLE DEFAULT 1,
    start3          INTEGER DEFAULT 0,
    end3            INTEGER DEFAULT 0,
    Discount3       DOUBLE DEFAULT 1,
    start4          INTEGER DEFAULT 0,
    end4            INTEGER DEFAULT 0,
    Discount4       DOUBLE DEFAULT 1,
    Description     TEXT COLLATE NOCASE
);

-- Suppliers; the key comes first because the list is keyed by its first column.
CREATE TABLE Supplier (
    SupplierID          TEXT COLLATE NOCASE PRIMARY KEY,
    SupplierName        TEXT COLLATE NOCASE,
    Address             TEXT COLLATE NOCASE,
    WEb                 TEXT COLLATE NOCASE,
    phone               TEXT COLLATE NOCASE,
    tax                 TEXT COLLATE NOCASE,
    email               TEXT COLLATE NOCASE,
    QQ                  TEXT COLLATE NOCASE,
    msn                 TEXT COLLATE NOCASE,
    linkmanname         TEXT COLLATE NOCASE,
    movephone           TEXT COLLATE NOCASE,
    PrincipalName       TEXT COLLATE NOCASE,
    Principalphone      TEXT COLLATE NOCASE,
    Principalmovephone  TEXT COLLATE NOCASE,
    thememo             TEXT COLLATE NOCASE
);

-- Stock-in documents and their lines (a negative line is a return).
CREATE TABLE WareIn (
    WareInID        TEXT COLLATE NOCASE PRIMARY KEY,
    InTime          DATETIME,
    thejb           TEXT COLLATE NOCASE,
    createname      TEXT COLLATE NOCASE,
    theDesc         TEXT COLLATE NOCASE,
    theCode         TEXT COLLATE NOCASE,
    SupplierID      TEXT COLLATE NOCASE,
    sumMoney        CURRENCY
);
CREATE INDEX idx_WareIn_InTime ON WareIn (InTime);

CREATE TABLE WareInList (
    WareInListID    TEXT COLLATE NOCASE PRIMARY KEY,
    WareInID        TEXT COLLATE NOCASE,
    wareID          TEXT COLLATE NOCASE,
    num             DOUBLE,
    Price           CURRENCY,
    theMoney        CURRENCY,
    wareDesc        TEXT COLLATE NOCASE,
    SupplierID      TEXT COLLATE NOCASE
);
CREATE INDEX idx_WareInList_WareInID ON WareInList (WareInID);
CREATE INDEX idx_WareInList_wareID ON WareInList (wareID);

-- Overflow and loss documents and their lines (signed quantities).
CREATE TABLE WareLoss (
    WareLossID      TEXT COLLATE NOCASE PRIMARY KEY,
    InTime          DATETIME,
    thejb           TEXT COLLATE NOCASE,
    createname      TEXT COLLATE NOCASE,
    theDesc         TEXT COLLATE NOCASE,
    theCode         TEXT COLLATE NOCASE
);
CREATE INDEX idx_WareLoss_InTime ON WareLoss (InTime);

CREATE TABLE WareLossList (
    WareLossListID  TEXT COLLATE NOCASE PRIMARY KEY,
    WareLossID      TEXT COLLATE NOCASE,
    wareID          TEXT COLLATE NOCASE,
    num             DOUBLE,
    Price           CURRENCY,
    theMoney        CURRENCY,
    wareDesc        TEXT COLLATE NOCASE
);
CREATE INDEX idx_WareLossList_WareLossID ON WareLossList (WareLossID);
CREATE INDEX idx_WareLossList_wareID ON WareLossList (wareID);

-- Left from the old stock recount, which summed the movements here. The
-- recount now sums them in one query; no code reads or writes this table
-- (DbSchemaCheck::unusedTables). It stays for databases made before; a
-- restore from a copy without it makes it anew, empty.
CREATE TABLE Temp1 (
    WareID          TEXT COLLATE NOCASE,
    In1Num          DOUBLE,
    In2Num          DOUBLE,
    Out1Num         DOUBLE,
    Out2Num         DOUBLE
);

-- Member levels.
CREATE TABLE MemberSetup (
    SetupID         TEXT COLLATE NOCASE PRIMARY KEY,
    SetupName       TEXT COLLATE NOCASE,
    discount        DOUBLE DEFAULT 1,
    InitValue       DOUBLE DEFAULT 0,
    StepValue       DOUBLE DEFAULT 0,
    Description     TEXT COLLATE NOCASE
);

-- Member cards, keyed by the code the user types. State: 0 usable, 1 stopped.
CREATE TABLE Member (
    MemberCode      TEXT COLLATE NOCASE PRIMARY KEY,
    MemberName      TEXT COLLATE NOCASE,
    Sex             TEXT COLLATE NOCASE,
    birthday        DATETIME,
    Nationality     TEXT COLLATE NOCASE,
    IDCard          TEXT COLLATE NOCASE,
    phone           TEXT COLLATE NOCASE,
    movephone       TEXT COLLATE NOCASE,
    Fax             TEXT COLLATE NOCASE,
    Postcode        TEXT COLLATE NOCASE,
    email           TEXT COLLATE NOCASE,
    ComName         TEXT COLLATE NOCASE,
    ComAddress      TEXT COLLATE NOCASE,
    ComPostcode     TEXT COLLATE NOCASE,
    TheFunction     TEXT COLLATE NOCASE,
    Address         TEXT COLLATE NOCASE,
    sms             TEXT COLLATE NOCASE,
    SetupID         TEXT COLLATE NOCASE,
    State           SMALLINT DEFAULT 0,
    MemberValue     DOUBLE DEFAULT 0,
    Description     TEXT COLLATE NOCASE,
    AddDate         DATETIME,
    ThisPhoto       BLOB,
    chongzhi        CURRENCY DEFAULT 0,
    sumValue        CURRENCY DEFAULT 0,
    pw              TEXT DEFAULT ''
);
CREATE INDEX idx_Member_SetupID ON Member (SetupID);

-- Card top-ups.
CREATE TABLE chongzhi (
    chongzhiid      TEXT COLLATE NOCASE PRIMARY KEY,
    MemberCode      TEXT COLLATE NOCASE,
    thismemoney     CURRENCY,
    factpay         CURRENCY,
    Description     TEXT COLLATE NOCASE,
    operatorname    TEXT COLLATE NOCASE,
    OperatorTime    DATETIME
);
CREATE INDEX idx_chongzhi_MemberCode ON chongzhi (MemberCode);
CREATE INDEX idx_chongzhi_OperatorTime ON chongzhi (OperatorTime);

-- Cashier reconciliations.
CREATE TABLE Shouyininfo (
    theid           TEXT COLLATE NOCASE PRIMARY KEY,
    theDate         DATETIME,
    ShouyinName     TEXT COLLATE NOCASE,
    theMoney        CURRENCY
);
CREATE INDEX idx_Shouyininfo_theDate ON Shouyininfo (theDate);

-- Operation log.
CREATE TABLE s_log (
    logid           TEXT COLLATE NOCASE PRIMARY KEY,
    Logdate         DATETIME,
    theOperator     TEXT COLLATE NOCASE,
    theModel        TEXT COLLATE NOCASE,
    theDoName       TEXT COLLATE NOCASE,
    Dotype          TEXT COLLATE NOCASE,
    dook            TEXT COLLATE NOCASE,
    theContent      TEXT COLLATE NOCASE
);
CREATE INDEX idx_s_log_Logdate ON s_log (Logdate);

-- Column configuration of the configurable lists, keyed by
-- window name, "-" and list name. New rows are shown unless marked "N".
CREATE TABLE XK_FormControl (
    FormControlName TEXT COLLATE NOCASE NOT NULL,
    colname         TEXT COLLATE NOCASE,
    coltitle        TEXT COLLATE NOCASE,
    ColWidth        DOUBLE DEFAULT 1000,
    ColOrder        INTEGER,
    IsShow          TEXT COLLATE NOCASE DEFAULT 'Y',
    ShowValue       TEXT COLLATE NOCASE,
    DisplayCase     INTEGER DEFAULT 0
);
CREATE INDEX idx_XK_FormControl_Name ON XK_FormControl (FormControlName, ColOrder);

-- Remembered input texts, once per kind.
CREATE TABLE sys_AutoInput (
    autoinputID     TEXT COLLATE NOCASE PRIMARY KEY,
    autoInputType   TEXT COLLATE NOCASE,
    thisValue       TEXT COLLATE NOCASE
);
CREATE INDEX idx_sys_AutoInput_Type ON sys_AutoInput (autoInputType);

-- Settings store and the database version ("dbver").
CREATE TABLE pSetup (
    setupname       TEXT COLLATE NOCASE PRIMARY KEY,
    setupvalue      TEXT COLLATE NOCASE
);
