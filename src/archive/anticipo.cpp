/*
 * Registers an SQLite file layer that sits on top of the system's default one and passes nearly
 * every call down to it. Opening builds a pair of file objects in one block, and the lock, unlock,
 * write, truncate and shared-memory calls keep the state that tells a read whether the window may
 * be used. A read of the main file under a lock is answered from the window or refills it; in
 * other cases it goes straight down. The layer below is found once, at registration, before any
 * file can be opened through this one.
 */
#include "archive/anticipo.h"

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include <cstddef>
#include <cstring>
#include <mutex>

namespace ztr {

namespace {

constexpr int Finestra = 64 * 1024;   // bytes read ahead in one call

sqlite3_vfs *vero = nullptr;   // the layer below (the system's)

// Ours first; the file of the layer below follows it in the same block.
struct File {
    sqlite3_file base;
    sqlite3_file *sotto;
    bool principale;   // the archive itself, not a journal or a log
    bool condivisa;    // shared memory mapped: WAL, read page by page
    int blocco;        // lock held (SQLITE_LOCK_*)
    char *dati;        // the window, allocated at its first use
    sqlite3_int64 inizio;
    int lunghezza;     // 0: nothing held
    sqlite3_int64 dimensione;   // file size while the lock is held; -1 unknown
};

File *F(sqlite3_file *f)
{
    return reinterpret_cast<File *>(f);
}

// Rounds up to a multiple of 16, so that the lower file object placed after ours is suitably
// aligned: 40 becomes 55 and then, with the low four bits cleared, 48.
constexpr size_t Allineato(size_t n)
{
    return (n + 15) & ~size_t(15);
}

// Drops what is known of the file but keeps the buffer, which the next window reuses until the
// file is closed.
void Dimentica(File *f)
{
    f->lunghezza = 0;
    f->dimensione = -1;
}

int Chiudi(sqlite3_file *p)
{
    File *f = F(p);
    // A null method table means that the lower file has nothing to close; the window is freed
    // either way.
    const int rc = f->sotto->pMethods ? f->sotto->pMethods->xClose(f->sotto) : SQLITE_OK;
    sqlite3_free(f->dati);
    f->dati = nullptr;
    return rc;
}

int Leggi(sqlite3_file *p, void *buffer, int n, sqlite3_int64 posizione)
{
    File *f = F(p);
    sqlite3_file *s = f->sotto;
    // Only under a lock no writer can pass: the file cannot change meanwhile.
    if (!f->principale || f->condivisa || f->blocco < SQLITE_LOCK_SHARED || n > Finestra)
        return s->pMethods->xRead(s, buffer, n, posizione);
    // The whole range must lie in the window. A read that is only partly covered goes on to load
    // the window it starts in.
    if (f->lunghezza > 0 && posizione >= f->inizio && posizione + n <= f->inizio + f->lunghezza) {
        std::memcpy(buffer, f->dati + (posizione - f->inizio), size_t(n));
        return SQLITE_OK;
    }
    // The size is asked for once per lock. If that fails it stays -1, which makes the length
    // computed below negative, and the read is passed down.
    if (f->dimensione < 0 && s->pMethods->xFileSize(s, &f->dimensione) != SQLITE_OK)
        f->dimensione = -1;
    // The window of the file around the read, as much of it as there is.
    const sqlite3_int64 inizio = posizione - posizione % Finestra;
    // With a file of 100000 bytes, a read of 4096 at 69632 belongs to the window starting at
    // 65536. 34464 bytes remain from there, less than a full window, so that many are loaded and
    // the page is copied from offset 4096.
    const sqlite3_int64 resto = f->dimensione - inizio;
    const int quanti = resto < Finestra ? int(resto) : Finestra;
    if (posizione + n > inizio + quanti)   // past the end or across windows: as the layer below answers
        return s->pMethods->xRead(s, buffer, n, posizione);
    // Running out of memory only costs the read-ahead: the page is still read directly.
    if (!f->dati && !(f->dati = static_cast<char *>(sqlite3_malloc(Finestra))))
        return s->pMethods->xRead(s, buffer, n, posizione);
    const int rc = s->pMethods->xRead(s, f->dati, quanti, inizio);
    if (rc != SQLITE_OK) {
        // The failed call may have overwritten part of the buffer, so the old window can no longer
        // be described by its start and length.
        Dimentica(f);
        // After a short read the request is repeated for the caller's own range, so that the
        // caller gets the bytes and the result code belonging to that range rather than to the
        // larger window.
        return rc == SQLITE_IOERR_SHORT_READ ? s->pMethods->xRead(s, buffer, n, posizione) : rc;
    }
    f->inizio = inizio;
    f->lunghezza = quanti;
    std::memcpy(buffer, f->dati + (posizione - inizio), size_t(n));
    return SQLITE_OK;
}

int Scrivi(sqlite3_file *p, const void *buffer, int n, sqlite3_int64 posizione)
{
    File *f = F(p);
    // The window goes before the write is tried, because even a failed write may have changed part
    // of the file.
    Dimentica(f);
    return f->sotto->pMethods->xWrite(f->sotto, buffer, n, posizione);
}

int Tronca(sqlite3_file *p, sqlite3_int64 n)
{
    File *f = F(p);
    Dimentica(f);
    return f->sotto->pMethods->xTruncate(f->sotto, n);
}

int Sincronizza(sqlite3_file *p, int modo)
{
    return F(p)->sotto->pMethods->xSync(F(p)->sotto, modo);
}

int Dimensione(sqlite3_file *p, sqlite3_int64 *n)
{
    return F(p)->sotto->pMethods->xFileSize(F(p)->sotto, n);
}

int Blocca(sqlite3_file *p, int livello)
{
    File *f = F(p);
    const int rc = f->sotto->pMethods->xLock(f->sotto, livello);
    // A refused lock leaves the recorded level as it was, since the one already held remains.
    if (rc == SQLITE_OK)
        f->blocco = livello;
    return rc;
}

int Sblocca(sqlite3_file *p, int livello)
{
    File *f = F(p);
    // What was read under the lock is not trusted after it.
    Dimentica(f);
    const int rc = f->sotto->pMethods->xUnlock(f->sotto, livello);
    f->blocco = rc == SQLITE_OK ? livello : SQLITE_LOCK_NONE;   // unknown: read as without a lock
    return rc;
}

int RiservatoAltrove(sqlite3_file *p, int *r)
{
    return F(p)->sotto->pMethods->xCheckReservedLock(F(p)->sotto, r);
}

int Controllo(sqlite3_file *p, int op, void *arg)
{
    return F(p)->sotto->pMethods->xFileControl(F(p)->sotto, op, arg);
}

int Settore(sqlite3_file *p)
{
    return F(p)->sotto->pMethods->xSectorSize(F(p)->sotto);
}

int Caratteristiche(sqlite3_file *p)
{
    return F(p)->sotto->pMethods->xDeviceCharacteristics(F(p)->sotto);
}

int MappaCondivisa(sqlite3_file *p, int regione, int n, int estendi, void volatile **pp)
{
    File *f = F(p);
    // Set before the mapping is attempted and kept until the file is opened anew: unmapping does
    // not clear it. WAL readers can share the file with a writer, so the lock level alone no
    // longer proves that its content is stable.
    f->condivisa = true;
    Dimentica(f);
    return f->sotto->pMethods->xShmMap(f->sotto, regione, n, estendi, pp);
}

int BloccoCondiviso(sqlite3_file *p, int da, int n, int modo)
{
    return F(p)->sotto->pMethods->xShmLock(F(p)->sotto, da, n, modo);
}

void BarrieraCondivisa(sqlite3_file *p)
{
    F(p)->sotto->pMethods->xShmBarrier(F(p)->sotto);
}

int LasciaCondivisa(sqlite3_file *p, int elimina)
{
    return F(p)->sotto->pMethods->xShmUnmap(F(p)->sotto, elimina);
}

int Mappa(sqlite3_file *p, sqlite3_int64 posizione, int n, void **pp)
{
    sqlite3_file *s = F(p)->sotto;
    // Method tables before version 3 have no xFetch. A null page with SQLITE_OK tells SQLite to
    // use an ordinary read instead.
    if (s->pMethods->iVersion < 3) {
        *pp = nullptr;
        return SQLITE_OK;
    }
    return s->pMethods->xFetch(s, posizione, n, pp);
}

int LasciaMappa(sqlite3_file *p, sqlite3_int64 posizione, void *m)
{
    sqlite3_file *s = F(p)->sotto;
    return s->pMethods->iVersion < 3 ? SQLITE_OK : s->pMethods->xUnfetch(s, posizione, m);
}

// The order is that of sqlite3_io_methods, and version 3 announces both the shared-memory and the
// page-mapping entries.
const sqlite3_io_methods Metodi = {
    3,
    Chiudi,
    Leggi,
    Scrivi,
    Tronca,
    Sincronizza,
    Dimensione,
    Blocca,
    Sblocca,
    RiservatoAltrove,
    Controllo,
    Settore,
    Caratteristiche,
    MappaCondivisa,
    BloccoCondiviso,
    BarrieraCondivisa,
    LasciaCondivisa,
    Mappa,
    LasciaMappa,
};

int Apri(sqlite3_vfs *, const char *nome, sqlite3_file *p, int flag, int *flagUscita)
{
    File *f = F(p);
    // Zeroing gives no buffer, an empty window and no lock. The size is then set to -1 apart,
    // because 0 would be a valid size.
    std::memset(f, 0, sizeof(File));
    f->sotto = reinterpret_cast<sqlite3_file *>(reinterpret_cast<char *>(p) + Allineato(sizeof(File)));
    f->principale = (flag & SQLITE_OPEN_MAIN_DB) != 0;
    f->dimensione = -1;
    const int rc = vero->xOpen(vero, nome, f->sotto, flag, flagUscita);
    // A file the layer below could not open is not ours to close.
    p->pMethods = f->sotto->pMethods ? &Metodi : nullptr;
    return rc;
}

// This and the forwarders below hand over the lower layer's own pointer, not ours, since its
// functions expect the object they were registered with.
int Elimina(sqlite3_vfs *, const char *nome, int sincronizza)
{
    return vero->xDelete(vero, nome, sincronizza);
}

int Accesso(sqlite3_vfs *, const char *nome, int modo, int *r)
{
    return vero->xAccess(vero, nome, modo, r);
}

int PercorsoCompleto(sqlite3_vfs *, const char *nome, int n, char *uscita)
{
    return vero->xFullPathname(vero, nome, n, uscita);
}

void *ApriLibreria(sqlite3_vfs *, const char *nome)
{
    return vero->xDlOpen(vero, nome);
}

void ErroreLibreria(sqlite3_vfs *, int n, char *testo)
{
    vero->xDlError(vero, n, testo);
}

void (*SimboloLibreria(sqlite3_vfs *, void *l, const char *simbolo))(void)
{
    return vero->xDlSym(vero, l, simbolo);
}

void ChiudiLibreria(sqlite3_vfs *, void *l)
{
    vero->xDlClose(vero, l);
}

int Caso(sqlite3_vfs *, int n, char *uscita)
{
    return vero->xRandomness(vero, n, uscita);
}

int Dormi(sqlite3_vfs *, int microsecondi)
{
    return vero->xSleep(vero, microsecondi);
}

int Ora(sqlite3_vfs *, double *t)
{
    return vero->xCurrentTime(vero, t);
}

int UltimoErrore(sqlite3_vfs *, int n, char *testo)
{
    return vero->xGetLastError(vero, n, testo);
}

int Ora64(sqlite3_vfs *, sqlite3_int64 *t)
{
    return vero->xCurrentTimeInt64(vero, t);
}

int ImpostaChiamata(sqlite3_vfs *, const char *nome, sqlite3_syscall_ptr f)
{
    return vero->xSetSystemCall(vero, nome, f);
}

sqlite3_syscall_ptr Chiamata(sqlite3_vfs *, const char *nome)
{
    return vero->xGetSystemCall(vero, nome);
}

const char *ProssimaChiamata(sqlite3_vfs *, const char *nome)
{
    return vero->xNextSystemCall(vero, nome);
}

// SQLite keeps a pointer to this object after registration, so it has to live as long as the
// program.
sqlite3_vfs vfs{};

} // namespace

const char *VfsLetturaAnticipata()
{
    static std::once_flag una;
    static bool registrato = false;
    // Threads that arrive together wait for the one registration. Its outcome is kept, a failure
    // included, and later calls do not try again.
    std::call_once(una, [] {
        vero = sqlite3_vfs_find(nullptr);
        // The forwarders use entries that exist only from version 3 on. With an older layer
        // nothing is registered and the caller gets null.
        if (!vero || vero->iVersion < 3)
            return;
        vfs.iVersion = 3;
        // SQLite allocates this many bytes per file: our part, rounded up, and then whatever the
        // lower layer needs. Apri relies on the same rounding to find the second part.
        vfs.szOsFile = int(Allineato(sizeof(File)) + size_t(vero->szOsFile));
        vfs.mxPathname = vero->mxPathname;
        vfs.zName = "ztr-lettura-anticipata";
        vfs.xOpen = Apri;
        vfs.xDelete = Elimina;
        vfs.xAccess = Accesso;
        vfs.xFullPathname = PercorsoCompleto;
        vfs.xDlOpen = ApriLibreria;
        vfs.xDlError = ErroreLibreria;
        vfs.xDlSym = SimboloLibreria;
        vfs.xDlClose = ChiudiLibreria;
        vfs.xRandomness = Caso;
        vfs.xSleep = Dormi;
        vfs.xCurrentTime = Ora;
        vfs.xGetLastError = UltimoErrore;
        vfs.xCurrentTimeInt64 = Ora64;
        vfs.xSetSystemCall = ImpostaChiamata;
        vfs.xGetSystemCall = Chiamata;
        vfs.xNextSystemCall = ProssimaChiamata;
        // The zero keeps the system's layer as the default, so only connections that ask for this
        // one by name use it.
        registrato = sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
    });
    return registrato ? vfs.zName : nullptr;
}

} // namespace ztr
