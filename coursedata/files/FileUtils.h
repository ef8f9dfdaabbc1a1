#pragma once
// What the program does with files and folders: tests, folder creation with all parents, copy and
// deletion of files and trees with DOS patterns, free space, zero-padded numbers.
//
// Paths are byte strings as the course data writes them: '\' and '/' both separate, a drive letter
// is dropped, each component resolves without regard to case (base::ResolvePath). A folder may be
// given with or without a trailing separator. The copy and delete functions never throw. Only
// CreerDossiers (text 4802) and CopierFichier (text 4803) speak to the user, through the message
// sink, with the path after the text.
//
// Symbolic links inside a tree are never followed: tree deletion, emptying and copying leave them
// where they are (neither the link nor what it points to is touched or copied), so a link to an
// outside folder can never make a deletion reach beyond the tree.
#include <cstdint>
#include <string>

bool FichierExiste(const std::string& chemin);  // an existing file, not a folder
bool DossierExiste(const std::string& chemin);  // an existing folder
// True when the folder exists; else creates that one folder.
bool CreerDossier(const std::string& chemin);
// Creates the folder and every missing parent. Each level that fails shows 4802 with its path,
// the deepest first. A path with no parent gives false without a message.
bool CreerDossiers(const std::string& chemin);
// Deletes a file (a link itself, never its target); retries after making it writable. Silent.
void SupprimerFichier(const std::string& chemin);
// Deletes the entries of `dossier` matching `motif` (files, and sub-folders with their contents);
// with "*.*" the folder itself is removed at the end. A folder that is itself a link is left.
void SupprimerDossier(const std::string& dossier, const std::string& motif);
// Deletes every file directly in the folder; sub-folders stay.
void SupprimerFichiersDossier(const std::string& dossier);
// Copies a file. Without `ecraser` an existing target file is kept (true). The target is replaced
// through a temporary file and a rename; on a second failure shows 4803 with the target path.
bool CopierFichier(const std::string& source, const std::string& cible, bool ecraser);
// Copies a whole tree (sub-folders, then files, in name order); false at the first failure.
bool CopierDossier(const std::string& source, const std::string& cible);
// Copies the files of a folder matching `motif` ("*.*" when empty); false at the first failure
// and when nothing matches.
bool CopierFichiersDossier(const std::string& source, const std::string& cible, const std::string& motif);
// Free space in KB for the user on the file system of the path (its nearest existing folder);
// 0 for a network path "\\server\share" or when nothing of the path exists. Saturates at
// 0xFFFFFFFF instead of wrapping above 4 TiB.
uint32_t GetEspaceLibre(const std::string& chemin);
uint32_t KiloOctetsSatures(uint64_t octets);
// The value with at least `chiffres` digits, zero-padded; 10 digits or more pad with blanks.
std::string FormaterNombre(uint16_t valeur, int chiffres);
std::string FormaterNombreLong(int32_t valeur, int chiffres);
