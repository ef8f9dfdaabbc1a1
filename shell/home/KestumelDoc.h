#pragma once
// The program's one document. It holds no data and is never saved or loaded: the single-document
// start-up only needs something to create the main window with its first screen (the home
// screen). It keeps the framework's modified flag.
#include "platform/archive/Object.h"

class CKestumelDoc : public CObject {
  VLS_DECLARE_DYNCREATE(CKestumelDoc)
 public:
  virtual bool OnNewDocument() { m_bModifie = false; return true; }
  virtual bool IsModified() { return m_bModifie; }
  virtual void SetModifiedFlag(bool modifie = true) { m_bModifie = modifie; }

 private:
  bool m_bModifie = false;
};
