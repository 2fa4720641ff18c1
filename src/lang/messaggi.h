#pragma once
// The message table: every text the program shows, in the current language.
// All values are filled together by CaricaMessaggi.
#include <QString>
#include <cstdint>

namespace ztr {

constexpr int16_t LinguaItaliano = 1;
constexpr int16_t LinguaInglese = 2;
constexpr int16_t LinguaFrancese = 3;
constexpr int16_t LinguaTedesco = 4;

// Sets every message to its text in language n (1 to 4), and Qt's own texts
// (standard buttons, file dialogs) to that language while an application
// object exists; any other n changes nothing.
void CaricaMessaggi(int n);
// Language number from the system locale: German 4, French 3, Italian 1, other 2.
int16_t LinguaDiSistema();
// The same mapping from a language code ("de", "fr", "it_CH", ...).
int16_t LinguaDaCodice(const QString &codice);
// True when a count of n takes the singular in language lingua: one, and in
// French none as well ("0 événement").
bool Singolare(qint64 n, int lingua);
// The key's text in the current language, or in English while none has been
// loaded: for the libraries that programs without a language also use.
QString TestoCaricato(const QString &chiave);

// Read access to the table itself, independent of the current language.
// Number of message keys (340).
int NumeroMessaggi();
// The key of row indice (0 to NumeroMessaggi() - 1), or nullptr outside.
QString *ChiaveMessaggio(int indice);
// The name of the key of row indice ("msgOk"), or an empty text outside.
QString NomeMessaggio(int indice);
// The text of row indice in language lingua (1 to 4); empty outside.
QString TestoMessaggio(int indice, int lingua);
// The text of the key chiave (e.g. &msgOk) in language lingua; empty when
// chiave is not a message key or lingua is outside 1 to 4.
QString TestoMessaggio(const QString *chiave, int lingua);

extern QString msgMultiprotocolInterface;
extern QString msgEventSearch;
extern QString msgSearching;
extern QString msgLastEvents;
extern QString msgInsertCode;
extern QString msgModifyCode;
extern QString msgDiagnostics;
extern QString msgSearchParameters;
extern QString msgSearch;
extern QString msgFromDate;
extern QString msgToDate;
extern QString msgStartingTime;
extern QString msgFinishingTime;
extern QString msgSurname;
extern QString msgName;
extern QString msgDay;
extern QString msgCommunicationsProtocol;
extern QString msgEnabledChannels;
extern QString msgFile;
extern QString msgSerialPortSettings2;
extern QString msgReadingInterfaceSettings;
extern QString msgDiagnostics2;
extern QString msgQuit;
extern QString msgData;
extern QString msgUserList;
extern QString msgBrowse;
extern QString msgSearchEvents;
extern QString msgLastEvents2;
extern QString msgTools;
extern QString msgOk;
extern QString msgCancel;
extern QString msgSave;
extern QString msgClose;
extern QString msgSearch2;
extern QString msgWrongPassword;
extern QString msgAttentionAllChangesCancelled;
extern QString msgMax15Car;
extern QString msgIncorrectDateFormatDd;
extern QString msgIncorrectTimeFormatHh;
extern QString msgCodeNameNotData;
extern QString msgDeleteUser;
extern QString msgCorruptFilePassword;
extern QString msgInvalidCode;
extern QString msgNoRegisteredUsers;
extern QString msgTheCode;
extern QString msgChooseLeastOneChannel;
extern QString msgChooseLeastOneType;
extern QString msgNoEventsAvailable;
extern QString msgUserList2;
extern QString msgPassword2;
extern QString msgChannels;
extern QString msgEventType;
extern QString msgAll;
extern QString msgOnlyEnabled;
extern QString msgOnlyDisabled;
extern QString msgSerialLineSettings;
extern QString msgConnectionTest;
extern QString msgChooseComPort;
extern QString msgOkConnectionCarriedOut;
extern QString msgCannotConnectInterface;
extern QString msgInterfaceSettings;
extern QString msgSerialPortAlreadyOpen;
extern QString msgConfiguredSerialPortNot;
extern QString msgConnectionImpossible;
extern QString msgRescan;
extern QString msgKeyboardCodeCannotExceed;
extern QString msgCodeCannotExceed251;
extern QString msgCodeAlreadyExists;
extern QString msgCode2;
extern QString msgType;
extern QString msgCode3;
extern QString msgDisabled;
extern QString msgEnabled;
extern QString msgChannel;
extern QString msgUserSurname;
extern QString msgUserFirstName;
extern QString msgAdditionalInformation;
extern QString msgDate2;
extern QString msgTime;
extern QString msgCh;
extern QString msgNr;
extern QString msgSunday;
extern QString msgMonday;
extern QString msgTuesday;
extern QString msgWednesday;
extern QString msgThursday;
extern QString msgFriday;
extern QString msgSaturday;
extern QString msgJanuary;
extern QString msgFebruary;
extern QString msgMarch;
extern QString msgApril;
extern QString msgMay;
extern QString msgJune;
extern QString msgJuly;
extern QString msgAugust;
extern QString msgSeptember;
extern QString msgOctober;
extern QString msgNovember;
extern QString msgDecember;
extern QString msgMinutesMustBetween1;
extern QString msgPrint;
extern QString msgSaveChangesUserList;
extern QString msgPrinting;
extern QString msgPage;
extern QString msgPrintLastEvents;
extern QString msgPrintLastEvents2;
extern QString msgLastEvents3;
extern QString msgPrintLast;
extern QString msgEvents;
extern QString msgTxRecognition;
extern QString msgStillNotDataList;
extern QString msgStartingDateMustCome;
extern QString msgMissingDamagedFileReinstall;
extern QString msgEventsNotStored;
extern QString msgEventsKeptPending;
extern QString msgEventsPending;
extern QString msgDamagedArchiveSetAside;
extern QString msgArchiveCannotOpen;
extern QString msgSettingsNotSaved;
extern QString msgPassword3;
extern QString msgAttentionPasswordTypingError;
extern QString msgInsertMainPassword;
extern QString msgInsertUserPassword;
extern QString msgInsertDiagnosticsPassword;
extern QString msgMainPassword;
extern QString msgUserPassword;
extern QString msgDiagnosticsPassword;
extern QString msgInsertConfirmPasswordMax;
extern QString msgConfirmPassword;
extern QString msgEnableMainPassword;
extern QString msgDisableMainPassword;
extern QString msgEnableUserPassword;
extern QString msgDisableUserPassword;
extern QString msgEnableUtilityDiagnosticsPassword;
extern QString msgDisableUtilityDiagnosticsPassword;
extern QString msgNumberDailyEventsDisplay;
extern QString msgNumberDailyEvents;
extern QString msgNumberEvents;
extern QString msgNumberEventsMustGreater;
extern QString msgSetPrinter;
extern QString msgPrinter;
extern QString msgNoPrinterInstalled;
extern QString msgInformation2;
extern QString msgVersion;
extern QString msgMultiprotocolInterfaceInformation;
extern QString msgHelpMenu;
extern QString msgLanguage2;
extern QString msgSetPrinter2;
extern QString msgLanguage3;
extern QString msgChooseLanguage;
extern QString msgNew;
extern QString msgModify;
extern QString msgDelete;
extern QString msgInterface;
extern QString msgNumberTransmitters;
extern QString msgStartingCode;
extern QString msgInsertNumberTransmitters;
extern QString msgMaximumNumberCodesExceeded;
extern QString msgNumberTransmittersMustGreater;
extern QString msgNumberCodesMustGreater;
extern QString msgNotAllRequestedCodes;
extern QString msgNoVersionAcrobatReader;
extern QString msgFileNotFound;
extern QString msgIncorrectTimeFormatHh2;
extern QString msgNoEventsFound;
extern QString msgNewPrecoded;
extern QString msgNewPrecoded2;
extern QString msgTruncatedCode;
extern QString msgLoadUsers;
extern QString msgDoubles;
extern QString msgFindDoubles;
extern QString msgNoDoublesFound;
extern QString msgDoubleReport;
extern QString msgRealCode;
extern QString msgTruncatedCode2;
extern QString msgMultiprotocolInterfaceNotCorrectly;
extern QString msgMultiprotocolInterfaceNotLine;
extern QString msgMultiprotocolInterfaceLine;
extern QString msgZtrControlSettings;
extern QString msgCheckZtrEvery;
extern QString msgMinutes;
extern QString msgAutomaticZtrControl;
extern QString msgZtrControlSettings2;
extern QString msgZtr710HardwareInstructions;
extern QString msgZtr720HardwareInstructions;
extern QString msgZtrSoftwareInstructions710;
extern QString msgWeeklyProgramming;
extern QString msgAdd;
extern QString msgStartingTimeMustProceed;
extern QString msgEliminateCurrentTimeBand;
extern QString msgEliminateCurrentHolidayInterval;
extern QString msgHolidayProgramming;
extern QString msgFromDay;
extern QString msgToDay;
extern QString msgChDis;
extern QString msgZtrDis;
extern QString msgChannelInformation;
extern QString msgJumper;
extern QString msgPc;
extern QString msgYes;
extern QString msgNo;
extern QString msgSiteCode;
extern QString msgFrom;
extern QString msgTo;
extern QString msgEnabled2;
extern QString msgDisabled2;
extern QString msgTimeBandAlreadyPresent;
extern QString msgHolidayIntervalAlreadyPresent;
extern QString msgEvents2;
extern QString msgExportExcel;
extern QString msgMicrosoftExcelWorkingFolder;
extern QString msgFile2;
extern QString msgAlreadyExistsOverwrite;
extern QString msgExporting;
extern QString msgRecord;
// Listings: print preview and saving as PDF.
extern QString msgPrintPreview;
extern QString msgPdfFiles;
// The other filters of the export's save dialog.
extern QString msgExcelWorkbookXlsx;
extern QString msgTextSemicolonCsv;
// %1 events, more than an Excel 97-2003 sheet holds.
extern QString msgTooManyEventsXls;
// Followed by the days whose archive could not be read, one a line.
extern QString msgUnreadableDaysSkipped;
// Serial devices: %1 the device, %2 its group, %3 the user.
extern QString msgNoAccessSerialDevice;
// The port window: a COM number mapped to a device.
extern QString msgMapDevice;
// %1 the file.
extern QString msgCannotWriteFile;
// Import CSV / export CSV buttons of the user list.
extern QString msgImportCsv;
extern QString msgExportCsv;
extern QString msgCsvFiles;
// The import summary: %1 added, %2 skipped, %3 with texts cut.
extern QString msgImportSummary;
// A skipped row: %1 its line, %2 the code as written, %3 the reason.
extern QString msgImportSkippedRow;
// %1 skipped rows not listed.
extern QString msgImportMoreSkipped;
// Why a row was skipped.
extern QString msgReasonInvalidCode;
extern QString msgReasonCodeTooLarge;
extern QString msgReasonUnknownType;
extern QString msgReasonAlreadyPresent;
// %1 the file.
extern QString msgCannotReadFile;
// %1 users written to the file %2, more users and one.
extern QString msgExportedUsers;
extern QString msgExportedUser;
// ztr-report: %1 events written to the file %2, one event and more.
extern QString msgEventWrittenTo;
extern QString msgEventsWrittenTo;
// Attendance reports: the button, sheets, headers, save filters, short listing headers.
extern QString msgAttendance;
extern QString msgAttendanceReport;
extern QString msgAttendancePerDay;
extern QString msgAttendancePerMonth;
extern QString msgFirstEvent;
extern QString msgLastEvent;
extern QString msgTimeOnSite;
extern QString msgDecimalHours;
extern QString msgNumberOfEvents;
extern QString msgMonth;
extern QString msgDaysPresent;
extern QString msgAttendanceCsvDay;
extern QString msgAttendanceCsvMonth;
extern QString msgSurnameShort;
extern QString msgNameShort;
extern QString msgFirstShort;
extern QString msgLastShort;
extern QString msgTimeShort;
extern QString msgHoursShort;
extern QString msgDaysShort;
// Texts of the program's own failures and confirmations: %1 a file, a
// folder or a printer; the system's description follows on its own line.
extern QString msgFileSaved;
extern QString msgCannotDeleteFile;
extern QString msgCannotCreateFolder;
extern QString msgCannotCopyFile;
// Failures of the archives beyond the system's and SQLite's own texts.
extern QString msgArchiveHeaderUnreadable;
extern QString msgNotAnArchive;
extern QString msgKeyDerivationFailed;
extern QString msgCreationFailed;
extern QString msgOpenFailed;
extern QString msgWriteFailed;
// %1 the library's file, %2 the system's text.
extern QString msgXlsLibraryUnavailable;
extern QString msgPrinterNotAvailable;
extern QString msgPrintingFailed;
// Waiting events at the end and at the next start.
// %1 events stored from the recovery file, %2 where that file is kept now.
extern QString msgEventsRecovered;
// %1 events, %2 the archives they were to go to, %3 the recovery file.
extern QString msgEventsWouldBeLost;
// User CSV import: a file that is not text, a row whose quote never closes.
extern QString msgImportNotText;
extern QString msgReasonUnbalancedQuote;

// Events beyond this PC: the central database destination.
extern QString msgFwdLoginRefused;
extern QString msgFwdUnknownHost;
extern QString msgFwdBadCertificate;
extern QString msgFwdMissingTable;
extern QString msgFwdWrongTable;
extern QString msgFwdNotAnswering;
extern QString msgFwdInsertRefused;
extern QString msgFwdConnectionLost;
extern QString msgFwdPasswordInSettings;
// Header of the site column of a report from the central database.
extern QString msgFwdSite;
// The set-up window, its status lines and the status bar.
extern QString msgFwdTitle;
extern QString msgFwdMenu;
extern QString msgFwdSiteName;
extern QString msgFwdCentral;
extern QString msgFwdConnection;
extern QString msgFwdPassword;
extern QString msgFwdPasswordKept;
extern QString msgFwdOn;
extern QString msgFwdTest;
extern QString msgFwdTesting;
extern QString msgFwdTestOk;
extern QString msgFwdFeed;
extern QString msgFwdBroker;
extern QString msgFwdPort;
extern QString msgFwdUser;
extern QString msgFwdCaFile;
extern QString msgFwdPrefix;
extern QString msgFwdDiscovery;
extern QString msgFwdConnected;
extern QString msgFwdNotConnected;
extern QString msgFwdOff;
extern QString msgFwdWaiting;
extern QString msgFwdLastSent;
extern QString msgFwdLastError;
extern QString msgFwdBacklog;
extern QString msgFwdNotSaved;
// The tray's tooltip: %1 the destinations not reached; %1 the events waiting.
extern QString msgFwdTrayDown;
extern QString msgFwdTrayBacklog;
// The MQTT feed: %1 the broker (host:port) unless said otherwise.
// %1 host:port.
extern QString msgMqttBadLogin;
extern QString msgMqttNotAuthorised;
// %2 the broker's reason.
extern QString msgMqttRefused;
// %1 the host, %2 the resolver's text.
extern QString msgMqttUnknownHost;
extern QString msgMqttConnectionRefused;
// %2 the CA file, %3 the TLS library's text.
extern QString msgMqttBadCertificate;
// %2 seconds.
extern QString msgMqttNoAnswer;
extern QString msgMqttConnectionLost;
extern QString msgMqttNotConnected;
// %2 the library's or the system's text.
extern QString msgMqttError;
// %1 the file.
extern QString msgPasswordFileOpen;
// %1 the name.
extern QString msgMqttBadSiteName;
// %1 the prefix.
extern QString msgMqttBadPrefix;

// The desktop: tray, notifications, start at login, one program per folder.
extern QString msgShowWindow;
extern QString msgStartAtLogin;
extern QString msgDesktopNotifications;
// %1 the program folder.
extern QString msgProgramAlreadyRunning;
// Accessible names of the port window's COM number and device lists.
extern QString msgComPortName;
extern QString msgSerialDeviceName;
// Accessible names of the manual viewer's controls.
extern QString msgPreviousPage;
extern QString msgNextPage;
extern QString msgZoom;
extern QString msgZoomOut;
extern QString msgZoomIn;
extern QString msgFitWidth;

} // namespace ztr
