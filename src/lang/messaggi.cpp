/*
 * Holds the program's texts as global strings and fills them from TabellaMessaggi, whose rows pair
 * the address of a key with its four texts. CaricaMessaggi writes through those addresses, so it
 * has to run before code that reads a key directly, and then it switches Qt's own translations.
 * The TestoMessaggio overloads read the table and leave the keys alone, which lets TestoCaricato
 * fall back to English before the first load. LinguaDiSistema picks a locale code and
 * LinguaDaCodice turns it into a language number.
 */
#include "lang/messaggi.h"
#include "lang/messaggi_tabella.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>
#include <QStringView>

namespace ztr {

// The 340 message keys, empty until the first CaricaMessaggi.
QString msgMultiprotocolInterface;
// A key gets its text only through the table row that holds its address. A new one needs a
// definition here, its extern in messaggi.h, a row in TabellaMessaggi and a higher
// NumeroRigheMessaggi, or it stays empty.
QString msgEventSearch;
QString msgSearching;
QString msgLastEvents;
QString msgInsertCode;
QString msgModifyCode;
QString msgDiagnostics;
QString msgSearchParameters;
QString msgSearch;
QString msgFromDate;
QString msgToDate;
QString msgStartingTime;
QString msgFinishingTime;
QString msgSurname;
QString msgName;
QString msgDay;
QString msgCommunicationsProtocol;
QString msgEnabledChannels;
QString msgFile;
QString msgSerialPortSettings2;
QString msgReadingInterfaceSettings;
QString msgDiagnostics2;
QString msgQuit;
QString msgData;
QString msgUserList;
QString msgBrowse;
QString msgSearchEvents;
QString msgLastEvents2;
QString msgTools;
QString msgOk;
QString msgCancel;
QString msgSave;
QString msgClose;
QString msgSearch2;
QString msgWrongPassword;
QString msgAttentionAllChangesCancelled;
QString msgMax15Car;
QString msgIncorrectDateFormatDd;
QString msgIncorrectTimeFormatHh;
QString msgCodeNameNotData;
QString msgDeleteUser;
QString msgCorruptFilePassword;
QString msgInvalidCode;
QString msgNoRegisteredUsers;
QString msgTheCode;
QString msgChooseLeastOneChannel;
QString msgChooseLeastOneType;
QString msgNoEventsAvailable;
QString msgUserList2;
QString msgPassword2;
QString msgChannels;
QString msgEventType;
QString msgAll;
QString msgOnlyEnabled;
QString msgOnlyDisabled;
QString msgSerialLineSettings;
QString msgConnectionTest;
QString msgChooseComPort;
QString msgOkConnectionCarriedOut;
QString msgCannotConnectInterface;
QString msgInterfaceSettings;
QString msgSerialPortAlreadyOpen;
QString msgConfiguredSerialPortNot;
QString msgConnectionImpossible;
QString msgRescan;
QString msgKeyboardCodeCannotExceed;
QString msgCodeCannotExceed251;
QString msgCodeAlreadyExists;
QString msgCode2;
QString msgType;
QString msgCode3;
QString msgDisabled;
QString msgEnabled;
QString msgChannel;
QString msgUserSurname;
QString msgUserFirstName;
QString msgAdditionalInformation;
QString msgDate2;
QString msgTime;
QString msgCh;
QString msgNr;
QString msgSunday;
QString msgMonday;
QString msgTuesday;
QString msgWednesday;
QString msgThursday;
QString msgFriday;
QString msgSaturday;
QString msgJanuary;
QString msgFebruary;
QString msgMarch;
QString msgApril;
QString msgMay;
QString msgJune;
QString msgJuly;
QString msgAugust;
QString msgSeptember;
QString msgOctober;
QString msgNovember;
QString msgDecember;
QString msgMinutesMustBetween1;
QString msgPrint;
QString msgSaveChangesUserList;
QString msgPrinting;
QString msgPage;
QString msgPrintLastEvents;
QString msgPrintLastEvents2;
QString msgLastEvents3;
QString msgPrintLast;
QString msgEvents;
QString msgTxRecognition;
QString msgStillNotDataList;
QString msgStartingDateMustCome;
QString msgMissingDamagedFileReinstall;
QString msgEventsNotStored;
QString msgEventsKeptPending;
QString msgEventsPending;
QString msgDamagedArchiveSetAside;
QString msgArchiveCannotOpen;
QString msgSettingsNotSaved;
QString msgPassword3;
QString msgAttentionPasswordTypingError;
QString msgInsertMainPassword;
QString msgInsertUserPassword;
QString msgInsertDiagnosticsPassword;
QString msgMainPassword;
QString msgUserPassword;
QString msgDiagnosticsPassword;
QString msgInsertConfirmPasswordMax;
QString msgConfirmPassword;
QString msgEnableMainPassword;
QString msgDisableMainPassword;
QString msgEnableUserPassword;
QString msgDisableUserPassword;
QString msgEnableUtilityDiagnosticsPassword;
QString msgDisableUtilityDiagnosticsPassword;
QString msgNumberDailyEventsDisplay;
QString msgNumberDailyEvents;
QString msgNumberEvents;
QString msgNumberEventsMustGreater;
QString msgSetPrinter;
QString msgPrinter;
QString msgNoPrinterInstalled;
QString msgInformation2;
QString msgVersion;
QString msgMultiprotocolInterfaceInformation;
QString msgHelpMenu;
QString msgLanguage2;
QString msgSetPrinter2;
QString msgLanguage3;
QString msgChooseLanguage;
QString msgNew;
QString msgModify;
QString msgDelete;
QString msgInterface;
QString msgNumberTransmitters;
QString msgStartingCode;
QString msgInsertNumberTransmitters;
QString msgMaximumNumberCodesExceeded;
QString msgNumberTransmittersMustGreater;
QString msgNumberCodesMustGreater;
QString msgNotAllRequestedCodes;
QString msgNoVersionAcrobatReader;
QString msgFileNotFound;
QString msgIncorrectTimeFormatHh2;
QString msgNoEventsFound;
QString msgNewPrecoded;
QString msgNewPrecoded2;
QString msgTruncatedCode;
QString msgLoadUsers;
QString msgDoubles;
QString msgFindDoubles;
QString msgNoDoublesFound;
QString msgDoubleReport;
QString msgRealCode;
QString msgTruncatedCode2;
QString msgMultiprotocolInterfaceNotCorrectly;
QString msgMultiprotocolInterfaceNotLine;
QString msgMultiprotocolInterfaceLine;
QString msgZtrControlSettings;
QString msgCheckZtrEvery;
QString msgMinutes;
QString msgAutomaticZtrControl;
QString msgZtrControlSettings2;
QString msgZtr710HardwareInstructions;
QString msgZtr720HardwareInstructions;
QString msgZtrSoftwareInstructions710;
QString msgWeeklyProgramming;
QString msgAdd;
QString msgStartingTimeMustProceed;
QString msgEliminateCurrentTimeBand;
QString msgEliminateCurrentHolidayInterval;
QString msgHolidayProgramming;
QString msgFromDay;
QString msgToDay;
QString msgChDis;
QString msgZtrDis;
QString msgChannelInformation;
QString msgJumper;
QString msgPc;
QString msgYes;
QString msgNo;
QString msgSiteCode;
QString msgFrom;
QString msgTo;
QString msgEnabled2;
QString msgDisabled2;
QString msgTimeBandAlreadyPresent;
QString msgHolidayIntervalAlreadyPresent;
QString msgEvents2;
QString msgExportExcel;
QString msgMicrosoftExcelWorkingFolder;
QString msgFile2;
QString msgAlreadyExistsOverwrite;
QString msgExporting;
QString msgRecord;
QString msgPrintPreview;
QString msgPdfFiles;
QString msgExcelWorkbookXlsx;
QString msgTextSemicolonCsv;
QString msgTooManyEventsXls;
QString msgUnreadableDaysSkipped;
QString msgNoAccessSerialDevice;
QString msgMapDevice;
QString msgCannotWriteFile;
QString msgImportCsv;
QString msgExportCsv;
QString msgCsvFiles;
QString msgImportSummary;
QString msgImportSkippedRow;
QString msgImportMoreSkipped;
QString msgReasonInvalidCode;
QString msgReasonCodeTooLarge;
QString msgReasonUnknownType;
QString msgReasonAlreadyPresent;
QString msgCannotReadFile;
QString msgExportedUsers;
QString msgExportedUser;
// The MQTT feed.
QString msgMqttBadLogin;
QString msgMqttNotAuthorised;
QString msgMqttRefused;
QString msgMqttUnknownHost;
QString msgMqttConnectionRefused;
QString msgMqttBadCertificate;
QString msgMqttNoAnswer;
QString msgMqttConnectionLost;
QString msgMqttNotConnected;
QString msgMqttError;
QString msgPasswordFileOpen;
QString msgMqttBadSiteName;
QString msgMqttBadPrefix;

// Events beyond this PC.
QString msgFwdLoginRefused;
QString msgFwdUnknownHost;
QString msgFwdBadCertificate;
QString msgFwdMissingTable;
QString msgFwdWrongTable;
QString msgFwdNotAnswering;
QString msgFwdInsertRefused;
QString msgFwdConnectionLost;
QString msgFwdPasswordInSettings;
QString msgFwdSite;
QString msgFwdTitle;
QString msgFwdMenu;
QString msgFwdSiteName;
QString msgFwdCentral;
QString msgFwdConnection;
QString msgFwdPassword;
QString msgFwdPasswordKept;
QString msgFwdOn;
QString msgFwdTest;
QString msgFwdTesting;
QString msgFwdTestOk;
QString msgFwdFeed;
QString msgFwdBroker;
QString msgFwdPort;
QString msgFwdUser;
QString msgFwdCaFile;
QString msgFwdPrefix;
QString msgFwdDiscovery;
QString msgFwdConnected;
QString msgFwdNotConnected;
QString msgFwdOff;
QString msgFwdWaiting;
QString msgFwdLastSent;
QString msgFwdLastError;
QString msgFwdBacklog;
QString msgFwdNotSaved;
QString msgFwdTrayDown;
QString msgFwdTrayBacklog;
// ztr-report: the events written.
QString msgEventWrittenTo;
QString msgEventsWrittenTo;
// Attendance reports.
QString msgAttendance;
QString msgAttendanceReport;
QString msgAttendancePerDay;
QString msgAttendancePerMonth;
QString msgFirstEvent;
QString msgLastEvent;
QString msgTimeOnSite;
QString msgDecimalHours;
QString msgNumberOfEvents;
QString msgMonth;
QString msgDaysPresent;
QString msgAttendanceCsvDay;
QString msgAttendanceCsvMonth;
QString msgSurnameShort;
QString msgNameShort;
QString msgFirstShort;
QString msgLastShort;
QString msgTimeShort;
QString msgHoursShort;
QString msgDaysShort;
QString msgFileSaved;
QString msgCannotDeleteFile;
QString msgCannotCreateFolder;
QString msgCannotCopyFile;
QString msgArchiveHeaderUnreadable;
QString msgNotAnArchive;
QString msgKeyDerivationFailed;
QString msgCreationFailed;
QString msgOpenFailed;
QString msgWriteFailed;
QString msgXlsLibraryUnavailable;
QString msgPrinterNotAvailable;
QString msgPrintingFailed;
QString msgEventsRecovered;
QString msgEventsWouldBeLost;
// User CSV import: a file that is not text, a row whose quote never closes.
QString msgImportNotText;
QString msgReasonUnbalancedQuote;
// The desktop: tray, notifications, start at login, one program per folder.
QString msgShowWindow;
QString msgStartAtLogin;
QString msgDesktopNotifications;
QString msgProgramAlreadyRunning;
QString msgComPortName;
QString msgSerialDeviceName;
QString msgPreviousPage;
QString msgNextPage;
QString msgZoom;
QString msgZoomOut;
QString msgZoomIn;
QString msgFitWidth;


namespace {

// Relies on the language constants being the unbroken run 1 to 4, with Italian lowest and German
// highest. A fifth language would have to extend this range, the testi array and the codici list
// together.
bool LinguaValida(int lingua) { return lingua >= LinguaItaliano && lingua <= LinguaTedesco; }

// Does no checking of its own: callers must have passed lingua through LinguaValida, because 1
// reads testi[0] and 4 reads testi[3]. fromUtf16 gets no length, so each text must end with a zero
// character.
QString Testo(const RigaMessaggio &riga, int lingua)
{
    return QString::fromUtf16(riga.testi[lingua - 1]);
}

} // namespace

namespace {

// Qt's own texts (file dialogs, the buttons of message boxes) follow the
// language: its translations for the language replace the previous ones.
void CaricaTraduzioniQt(int n)
{
    // The translator is a child of the application object and is deleted with it. QPointer then
    // turns null, so a later application object gets a new translator instead of a dangling
    // pointer.
    static QPointer<QTranslator> traduttore;
    QCoreApplication *app = QCoreApplication::instance();
    // Without an application object there is nothing to install into; the message keys have been
    // filled by then all the same.
    if (!app)
        return;
    if (!traduttore)
        traduttore = new QTranslator(app);
    // Taken out before loading, so that repeated language changes never install the same
    // translator twice, and a failed load leaves Qt with its built-in English texts rather than
    // the previous language. On the first call there is nothing to remove, which is harmless.
    QCoreApplication::removeTranslator(traduttore);
    // The order follows the language constants: n = 3 reads codici[2], which gives "qtbase_fr".
    // The range of n was checked by CaricaMessaggi.
    static const char *const codici[] = {"it", "en", "fr", "de"};
    if (traduttore->load(QStringLiteral("qtbase_") + QLatin1String(codici[n - 1]),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(traduttore);
}

} // namespace

// Overwrites the global keys in place. A widget that was given a text earlier keeps its own copy
// and must be set again to show the new language. The keys are written without a lock, so no other
// thread may be reading them meanwhile.
void CaricaMessaggi(int n)
{
    // Tested before the first write, so a bad number such as 0 or 5 leaves the whole previous
    // language in place; both the text lookup and codici below index with n - 1.
    if (!LinguaValida(n))
        return;
    for (int i = 0; i < NumeroRigheMessaggi; ++i)
        *TabellaMessaggi[i].chiave = Testo(TabellaMessaggi[i], n);
    // Comes after the loop because installing or removing a translator sends a LanguageChange
    // event; a handler that reads the keys again then finds the new texts.
    CaricaTraduzioniQt(n);
}

// Negative counts take the plural, and so does 0 outside French: n = 0 gives true for language 3
// and false for language 2. A lingua outside 1 to 4 is not rejected and follows the general rule.
bool Singolare(qint64 n, int lingua)
{
    return n == 1 || (n == 0 && lingua == LinguaFrancese);
}

// Pass the global key itself, not a copy or a temporary: the fallback looks the row up by the
// address of the argument, and a copy's address matches no row and gives an empty text.
QString TestoCaricato(const QString &chiave)
{
    // An empty key is taken to mean that nothing has been loaded. The English text is returned
    // without being stored, so the key stays empty.
    return chiave.isEmpty() ? TestoMessaggio(&chiave, LinguaInglese) : chiave;
}

int NumeroMessaggi() { return NumeroRigheMessaggi; }

// The pointer leads to the live global, so writing through it changes the text that the whole
// program reads. The caller must not delete it.
QString *ChiaveMessaggio(int indice)
{
    if (indice < 0 || indice >= NumeroRigheMessaggi)
        return nullptr;
    return TabellaMessaggi[indice].chiave;
}

// Uses the same row numbers as ChiaveMessaggio, so one index gives both a key and its name.
QString NomeMessaggio(int indice)
{
    if (indice < 0 || indice >= NumeroRigheMessaggi)
        return QString();
    return QString::fromLatin1(TabellaMessaggi[indice].nome);
}

QString TestoMessaggio(int indice, int lingua)
{
    // Both bounds are needed before Testo, which indexes the row and its texts unchecked.
    if (indice < 0 || indice >= NumeroRigheMessaggi || !LinguaValida(lingua))
        return QString();
    return Testo(TabellaMessaggi[indice], lingua);
}

QString TestoMessaggio(const QString *chiave, int lingua)
{
    for (int i = 0; i < NumeroRigheMessaggi; ++i) {
        // Compares addresses, not contents, so keys with equal texts remain distinct and the
        // search works while they are all still empty. The scan is linear, up to 340 comparisons
        // per call.
        if (TabellaMessaggi[i].chiave == chiave)
            return TestoMessaggio(i, lingua);
    }
    return QString();
}

// The language part of a locale code is what comes before the first "_", "-",
// ".", "@" or ":" ("de_AT.UTF-8", "fr-CA", "it_CH@euro", "de:en"); two-letter
// ISO 639-1 and three-letter ISO 639-2 codes are recognised, in any case.
int16_t LinguaDaCodice(const QString &codice)
{
    // The view refers to the characters of codice without copying them; trimming lets " de_AT " be
    // read like "de_AT".
    QStringView c = QStringView(codice).trimmed();
    for (qsizetype i = 0; i < c.size(); ++i) {
        const QChar ch = c[i];
        if (ch == u'_' || ch == u'-' || ch == u'.' || ch == u'@' || ch == u':') {
            // Only the first separator counts: "de_AT.UTF-8" is cut at index 2 and leaves "de". A
            // code that starts with a separator leaves an empty part and ends up as English.
            c = c.left(i);
            break;
        }
    }
    const QString lingua = c.toString().toLower();
    // The whole part must match, so a longer code that merely begins with "de" is not taken for
    // German. German and French each have two three-letter codes in ISO 639-2, Italian only one.
    if (lingua == u"de" || lingua == u"deu" || lingua == u"ger")
        return LinguaTedesco;
    if (lingua == u"fr" || lingua == u"fra" || lingua == u"fre")
        return LinguaFrancese;
    if (lingua == u"it" || lingua == u"ita")
        return LinguaItaliano;
    // Also the result for an empty code, for "C" and "POSIX", and for languages without a column
    // in the table, such as "es".
    return LinguaInglese;
}

// On Unix-like systems other than macOS the language of messages is, as for
// QLocale and the C library, the first non-empty of LC_ALL, LC_MESSAGES and
// LANG. Elsewhere, and when none is set, the system locale of QLocale.
int16_t LinguaDiSistema()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    for (const char *variabile : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString valore = qEnvironmentVariable(variabile);
        // The first non-empty variable decides even when its language is not recognised: LC_ALL=C
        // with LANG=de_DE gives English, not German. An unset variable reads as empty and is
        // passed over in the same way.
        if (!valore.isEmpty())
            return LinguaDaCodice(valore);
    }
#endif
    // QLocale names have the form "de_DE", which LinguaDaCodice cuts to "de".
    return LinguaDaCodice(QLocale::system().name());
}

} // namespace ztr
