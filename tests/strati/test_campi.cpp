// The window headers keep their controls and data to themselves: no class in
// a header of src/ui or src/<subsystem>/ui declares a data member outside its
// private part, and a window (a class derived from FinestraFiglia or from
// another window) keeps its private data behind std::unique_ptr members.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A finding: the line where the declaration starts, counted from 1, and the text shown when a test
// fails.
struct Rilievo {
    int riga;
    std::string testo;
};

// One class, struct or union body. A nested type gets an entry of its own, so its members do not
// count for the outer class.
struct Classe {
    std::string nome;
    std::vector<std::string> basi;
    bool controllata;   // a class, or a struct with bases: not a plain aggregate
    // Data members: line, declaration, private.
    struct Campo {
        int riga;
        // The declaration with blanks collapsed and without a brace initializer: cmdOk{nullptr} is
        // kept as "QPushButton *cmdOk".
        std::string dich;
        // False for protected members too: derived classes can reach them.
        bool privato;
    };
    std::vector<Campo> campi;
};

// Comments, string and character literals, preprocessor lines and the Qt
// macros (Q_OBJECT, Q_PROPERTY(...)) blanked out; newlines kept.
std::string Pulito(const std::string &t)
{
    // Characters are overwritten, not removed, so the length stays n while the loop runs.
    std::string s = t;
    const size_t n = s.size();
    bool inizioRiga = true;
    for (size_t i = 0; i < n;) {
        const char c = s[i];
        if (c == '/' && i + 1 < n && s[i + 1] == '/') {
            while (i < n && s[i] != '\n')
                s[i++] = ' ';
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            for (; i < n && !(s[i] == '*' && i + 1 < n && s[i + 1] == '/'); ++i)
                if (s[i] != '\n')
                    s[i] = ' ';
            // The closing pair goes too; the bound on i covers a comment that the text leaves
            // open.
            for (int k = 0; k < 2 && i < n; ++k)
                s[i++] = ' ';
        } else if (c == '"' || c == '\'') {
            s[i++] = ' ';
            // A literal also ends at the newline, so a lone quote cannot blank the lines below it.
            while (i < n && s[i] != c && s[i] != '\n') {
                // The backslash and the character after it go together, so an escaped quote does
                // not end the literal.
                if (s[i] == '\\' && i + 1 < n)
                    s[i++] = ' ';
                s[i++] = ' ';
            }
            if (i < n && s[i] == c)
                s[i++] = ' ';
        } else if (c == '#' && inizioRiga) {
            // up to the end of the line, continuation lines included
            while (i < n && s[i] != '\n') {
                if (s[i] == '\\' && i + 1 < n && s[i + 1] == '\n')
                    s[i++] = ' ';
                s[i++] = ' ';
            }
        } else {
            // Leading blanks leave the flag set, so an indented directive is still recognised,
            // while a # after other text is not.
            if (c == '\n')
                inizioRiga = true;
            else if (!std::isspace(static_cast<unsigned char>(c)))
                inizioRiga = false;
            ++i;
        }
    }
    // Qt's macros: a name Q_..., with its balanced arguments if any.
    static const std::regex macro(R"(\bQ_[A-Z_]+\b)");
    // Each search starts again from the top and ends because a blanked name no longer matches. The
    // macros have to go: Q_OBJECT has no semicolon, so it would join the "public" that follows and
    // the label would be missed.
    for (std::smatch m; std::regex_search(s, m, macro);) {
        size_t i = size_t(m.position(0)), fine = i + size_t(m.length(0));
        size_t j = fine;
        while (j < s.size() && (s[j] == ' ' || s[j] == '\t'))
            ++j;
        if (j < s.size() && s[j] == '(') {
            // The depth count finds the parenthesis that closes the macro, past any nested pairs.
            // If none does, j reaches the end and the min below keeps the range inside the text.
            int profondita = 0;
            for (; j < s.size(); ++j) {
                if (s[j] == '(')
                    ++profondita;
                else if (s[j] == ')' && --profondita == 0)
                    break;
            }
            fine = std::min(s.size(), j + 1);
        }
        for (; i < fine; ++i)
            if (s[i] != '\n')
                s[i] = ' ';
    }
    return s;
}

// Trims the text and turns inner runs of blanks into one space, so a declaration spread over lines
// reads as one line. The label pattern in Classi counts on that single space in "public slots".
std::string Rifilato(const std::string &t)
{
    const auto a = t.find_first_not_of(" \t\n");
    if (a == std::string::npos)
        return {};
    const auto b = t.find_last_not_of(" \t\n");
    std::string r = t.substr(a, b - a + 1);
    // runs of blanks as one space
    std::string u;
    for (char c : r) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!u.empty() && u.back() != ' ')
                u += ' ';
        } else {
            u += c;
        }
    }
    return u;
}

// The word goes into the pattern unescaped, so it must be plain text. The closing \b keeps "enum"
// from matching a longer name such as "enumerato".
bool IniziaCon(const std::string &t, const char *parola)
{
    const std::regex r(std::string("^") + parola + R"(\b)");
    return std::regex_search(t, r);
}

// Drops a leading template <...> so that Classi can see the class or struct keyword behind it. The
// lazy match stops at the first closing angle bracket.
std::string SenzaTemplate(std::string t)
{
    static const std::regex r(R"(^template\s*<[^{;]*?>\s*)");
    return std::regex_replace(t, r, "", std::regex_constants::format_first_only);
}

// A member declaration that declares a function (or nothing at all) rather
// than data: a parenthesis outside template arguments before any '='.
bool Funzione(const std::string &d)
{
    // Operators are settled first: in "operator==(const frmA &)" the scan below would meet '='
    // before the parenthesis and answer data.
    if (std::regex_search(d, std::regex(R"(\boperator\b)")))
        return true;
    int angoli = 0, tonde = 0;
    for (size_t i = 0; i < d.size(); ++i) {
        const char c = d[i];
        // Skips both characters of an arrow, whose '>' closes no template argument.
        if (c == '-' && i + 1 < d.size() && d[i + 1] == '>') {
            ++i;
        } else if (c == '<') {
            ++angoli;
        } else if (c == '>') {
            angoli = std::max(0, angoli - 1);
        } else if (angoli == 0 && c == '(') {
            // In "std::function<void(QLineEdit *)> CellaCambiata" the parenthesis sits at angle
            // depth 1 and is passed over, so the member counts as data.
            return true;
        } else if (angoli == 0 && tonde == 0 && c == '=') {
            // An initializer starts here, and its parentheses are calls: "int conteggio =
            // Conta(3)" is data. "frmA(const frmA &) = delete" has already returned true at its
            // parenthesis.
            return false;
        }
    }
    return false;
}

// Not a data member: types, aliases, friends, constants.
bool NonDati(const std::string &d)
{
    for (const char *p : {"using", "typedef", "friend", "enum", "class", "struct", "union", "static_assert",
                          "template", "namespace"})
        if (IniziaCon(d, p))
            return true;
    // "static constexpr int Limite" is a constant and is left out; "static int istanze" has
    // neither const nor constexpr and stays a data member.
    static const std::regex costante(R"(^(static|inline|constexpr)\b.*\b(constexpr|const)\b)");
    return std::regex_search(d, costante);
}

// The classes of a header with their bases and data members.
std::vector<Classe> Classi(const std::string &testo)
{
    // Two levels are enough, because protected is treated as Pubblico.
    enum Accesso { Privato, Pubblico };
    struct Ambito {
        int classe;   // index in the result, -1 when not a class body
        Accesso accesso;
    };
    const std::string s = Pulito(testo);
    std::vector<Classe> classi;
    // The bottom entry stands for the scope outside any class and is never popped, so pila.back()
    // is valid throughout.
    std::vector<Ambito> pila{{-1, Pubblico}};
    std::string dich;
    // riga is the current line; rigaDich is the line of the first non-blank character of the
    // declaration being collected.
    int riga = 1, rigaDich = 0;
    // Files a finished declaration under the scope on top of the stack, so it must run before a
    // new scope is pushed. Locals in function bodies fall out because their scope has classe -1.
    const auto campo = [&](const std::string &d) {
        const Ambito &a = pila.back();
        if (a.classe < 0 || d.empty() || NonDati(d) || Funzione(d))
            return;
        classi[size_t(a.classe)].campi.push_back({rigaDich, d, a.accesso == Privato});
    };
    // Parentheses still open in the declaration: braces and semicolons there
    // belong to an argument (a default {} or a lambda).
    int tonde = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\n')
            ++riga;
        if (c == '(' || c == ')')
            tonde = std::max(0, tonde + (c == '(' ? 1 : -1));
        // In "rowCount(const QModelIndex &genitore = {}) const" the braces are plain text here;
        // taken as a body, they would cut the declaration in two.
        if (tonde > 0 && (c == ';' || c == '{' || c == '}' || c == ':')) {
            dich += c;
        } else if (c == ';') {
            campo(Rifilato(dich));
            dich.clear();
        } else if (c == '{') {
            const std::string d = Rifilato(dich);
            const std::string t = SenzaTemplate(d);
            // The name is the last part of a qualified one, so "struct frmA::Dati" gives Dati.
            // Group 4 holds the text after the colon, if there is one.
            static const std::regex tipo(R"(^(class|struct|union)\s+(?:\w+::)*(\w+)\s*(?:final\s*)?(:(.*))?$)");
            std::smatch m;
            if (!IniziaCon(t, "enum") && std::regex_match(t, m, tipo)) {
                Classe k;
                k.nome = m[2];
                const std::string basi = m[4];
                static const std::regex nome(R"(\w+)");
                // Takes every word of the base clause, so ": public frmA" gives "public" and
                // "frmA". The extra words do no harm as long as no window has such a name, since
                // Rilievi only looks them up among the windows.
                for (auto it = std::sregex_iterator(basi.begin(), basi.end(), nome); it != std::sregex_iterator(); ++it)
                    k.basi.push_back(it->str());
                k.controllata = m[1] == "class" || !basi.empty();
                classi.push_back(k);
                // The language's default access: private in a class, public in a struct or union,
                // until a label changes it.
                pila.push_back({int(classi.size()) - 1, m[1] == "class" ? Privato : Pubblico});
            } else {
                // a function body, an enumeration, a brace initializer of a data member
                campo(d);
                pila.push_back({-1, Pubblico});
            }
            dich.clear();
        } else if (c == '}') {
            if (pila.size() > 1)
                pila.pop_back();
            // Leftovers without a semicolon, such as the enumerators "Fissa, Mobile", must not run
            // into the next declaration.
            dich.clear();
        } else if (c == ':' && !(i + 1 < s.size() && s[i + 1] == ':') && !(i > 0 && s[i - 1] == ':')
                   && pila.back().classe >= 0) {
            static const std::regex etichetta(R"(^(public|protected|private)( (slots))?$|^signals$)");
            std::smatch m;
            const std::string d = Rifilato(dich);
            if (std::regex_match(d, m, etichetta)) {
                // For signals the first group is unmatched and compares as empty, so it gives
                // Pubblico; "private slots" gives Privato.
                pila.back().accesso = m[1] == "private" ? Privato : Pubblico;
                dich.clear();
            } else if (!d.empty()) {
                // Not a label: the colon belongs to a bit-field, a constructor's initializer list
                // or the bases of a nested type.
                dich += c;
            }
        } else {
            if (Rifilato(dich).empty() && !std::isspace(static_cast<unsigned char>(c)))
                rigaDich = riga;
            dich += c;
        }
    }
    return classi;
}

// The findings of one header: data members outside the private part of a
// class; raw private data of a window (finestre: the window classes known).
std::vector<Rilievo> Rilievi(const std::string &testo, std::set<std::string> &finestre)
{
    // finestre is read and extended. Classes are taken in text order, so in one call frmA becomes
    // a window through FinestraFiglia and frmB then through frmA. A class that comes before its
    // base needs another call with the same set.
    std::vector<Rilievo> r;
    for (const Classe &k : Classi(testo)) {
        const bool finestra = std::any_of(k.basi.begin(), k.basi.end(),
                                          [&](const std::string &b) { return finestre.count(b) > 0; });
        if (finestra)
            finestre.insert(k.nome);
        if (!k.controllata)
            continue;
        // The whole declaration must be one std::unique_ptr member; raw pointers, values and other
        // containers fail the match.
        static const std::regex puntatore(R"(^std::unique_ptr\s*<[^;]*>\s*\w+( ?\{\s*\})?$)");
        for (const Classe::Campo &c : k.campi) {
            // Access is checked first, so a member gives at most one finding.
            if (!c.privato)
                r.push_back({c.riga, k.nome + ": data member not private: " + c.dich});
            else if (finestra && !std::regex_match(c.dich, puntatore))
                r.push_back({c.riga, k.nome + ": window data not behind std::unique_ptr: " + c.dich});
        }
    }
    return r;
}

// Reads the bytes unchanged; a file that cannot be opened gives an empty text and so no classes.
std::string Leggi(const fs::path &p)
{
    std::ifstream f(p, std::ios::binary);
    std::ostringstream o;
    o << f.rdbuf();
    return o.str();
}

// The lines of an example that carry the marker.
std::set<int> Segnate(const std::string &testo, const std::string &segno)
{
    std::set<int> righe;
    std::istringstream in(testo);
    int n = 0;
    for (std::string l; std::getline(in, l);)
        if (++n, l.find("// " + segno) != std::string::npos)
            righe.insert(n);
    return righe;
}

// Only line numbers are kept, so several findings on one line count once.
std::set<int> Righe(const std::vector<Rilievo> &r)
{
    std::set<int> s;
    for (const Rilievo &x : r)
        s.insert(x.riga);
    return s;
}

// Each line marked "// campo" must be found, and nothing else.
const char *const kEsempio = R"esempio(
namespace ztr {
class frmA : public FinestraFiglia {
    Q_OBJECT
    Q_PROPERTY(int valore READ Valore)
public:
    explicit frmA(Ambiente &ambiente, QWidget *genitore = nullptr);
    ~frmA() override;
    frmA(const frmA &) = delete;
    bool operator==(const frmA &) const;
    virtual int Scrivi(bool nuovo, QString &secondo) = 0;
    static constexpr int Limite = 25, Altro = 3;
    static inline const QString CHIAVE = QStringLiteral("a;b: public:");
    template <class W, class... A> W *Unica(A &&...argomenti);
    bool Pronta() const { return pronta_ > 0 ? true : false; }
    int rowCount(const QModelIndex &genitore = {}) const override;
    void Connetti() { connect(this, &frmA::Chiudi, this, [this] { n_ = 1; }); }
    QLineEdit *txtCodice, *txtCanale;   // campo
    QRadioButton *optTipo[2] = {};   // campo
    QPushButton *cmdOk{nullptr};   // campo
    std::function<void(QLineEdit *)> CellaCambiata;   // campo
    int conteggio = Conta(3);   // campo
    static int istanze;   // campo
    enum class Stile { Fissa, Mobile };
    using Righe = QVector<QStringList>;
    struct Testi {
        const char *nome;
        int lunghezza;
    };
    // QLabel *commentata; public:
    /* QLabel *anche;
       questa; */
signals:
    void Chiudi(int16_t modo);
protected:
    void closeEvent(QCloseEvent *e) override;
    bool chiusuraDaCodice_ = false;   // campo
public slots:
    void Aggiorna();
private:
    struct Dati;
    std::unique_ptr<Dati> d_;
};

struct frmA::Dati {
    QLabel *lblStato = nullptr;
};

struct OkAnnulla {
    QPushButton *ok;
    QPushButton *annulla;
};

struct Vista : QTableView {
    std::function<void(QLineEdit *)> CellaCambiata;   // campo
};

class frmB final : public frmA {
public:
    explicit frmB(Ambiente &ambiente) : frmA(ambiente), n_{0} {}
private:
    std::unique_ptr<Dati> d_{};
    QLabel *lblStato_ = nullptr;   // grezzo
    int n_;   // grezzo
};

class Modello : public QAbstractTableModel {
    Modello() = default;
private:
    std::vector<qint64> righe_;
    mutable QHash<qint64, RigaEvento> cache_;
};
} // namespace ztr
)esempio";

TEST(Strati, CampiVisibiliRiconosciuti)
{
    std::set<std::string> finestre{"FinestraFiglia"};
    const std::vector<Rilievo> r = Rilievi(kEsempio, finestre);
    std::set<int> attese = Segnate(kEsempio, "campo");
    const std::set<int> grezze = Segnate(kEsempio, "grezzo");
    // Both markers are expected findings: "campo" for visible members, "grezzo" for private window
    // data held directly.
    attese.insert(grezze.begin(), grezze.end());
    std::string trovati;
    for (const Rilievo &x : r)
        trovati += std::to_string(x.riga) + ": " + x.testo + "\n";
    // Comparing whole sets fails on a missed line as well as on one reported without a marker.
    EXPECT_EQ(Righe(r), attese) << trovati;
    // Vista and Modello must stay out: they have bases, but none that leads to FinestraFiglia.
    EXPECT_EQ(finestre, (std::set<std::string>{"FinestraFiglia", "frmA", "frmB"}));
}

TEST(Strati, FinestreSenzaCampiVisibili)
{
    const fs::path src = fs::path(ZTR_SOURCE_DIR) / "src";
    std::vector<fs::path> intestazioni;
    for (const auto &voce : fs::recursive_directory_iterator(src)) {
        const fs::path rel = fs::relative(voce.path(), src);
        const std::string r = rel.generic_string();
        // The relative path has no leading slash, so the top ui folder needs a test of its own
        // beside "/ui/". generic_string gives forward slashes on every platform.
        const bool ui = r.rfind("ui/", 0) == 0 || r.find("/ui/") != std::string::npos;
        if (voce.is_regular_file() && rel.extension() == ".h" && ui)
            intestazioni.push_back(rel);
    }
    // Directory order is unspecified; sorting makes the passes and the report repeatable.
    std::sort(intestazioni.begin(), intestazioni.end());
    // With few or no headers found, the checks below would pass without having looked at anything.
    ASSERT_GT(intestazioni.size(), 30u);
    // Windows: the kit's base and every class derived from a window, found
    // in as many passes as there are levels.
    std::set<std::string> finestre{"FinestraFiglia"};
    std::map<std::string, std::vector<Rilievo>> rilievi;
    // Stops after a pass that adds no window. If a.h derives from a window declared in b.h, pass 1
    // learns b's class, pass 2 a's, and pass 3 adds nothing.
    for (size_t livelli = 0, prima = 0; livelli == 0 || finestre.size() != prima; ++livelli) {
        prima = finestre.size();
        // Earlier findings were made with fewer windows known; only those of the last pass, which
        // starts with the full set, are kept.
        rilievi.clear();
        for (const fs::path &h : intestazioni)
            rilievi[h.generic_string()] = Rilievi(Leggi(src / h), finestre);
    }
    // If the base class name stopped matching, the set would stay at one entry and the rule on
    // private window data would check nothing.
    EXPECT_GT(finestre.size(), 25u);
    std::string elenco;
    for (const auto &[file, r] : rilievi)
        for (const Rilievo &x : r)
            elenco += "src/" + file + ":" + std::to_string(x.riga) + ": " + x.testo + "\n";
    EXPECT_TRUE(elenco.empty()) << elenco;
}

} // namespace
