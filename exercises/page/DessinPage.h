#pragma once
// Drawing in page coordinates: while it lives, the screen's back buffer has its origin moved to
// the page's place and its clip set to `zone` (page coordinates); both come back at the end.
#include "screens/draw/DibDC.h"
#include "screens/vue/BufferView.h"

class CDessinPage {
 public:
  CDessinPage(const CBufferView& page, CDibDC& dc, const gfx::Rect& zone) : m_dc(dc), m_origine(dc.GetOrigin()) {
    m_clip = dc.GetClipBox().Offset(m_origine);
    dc.SetOrigin({m_origine.x + page.GetOrigine().x, m_origine.y + page.GetOrigine().y});
    dc.SetClip(zone.Offset(dc.GetOrigin()));
  }
  ~CDessinPage() {
    m_dc.SetOrigin(m_origine);
    m_dc.SetClip(m_clip);
  }
  CDessinPage(const CDessinPage&) = delete;
  CDessinPage& operator=(const CDessinPage&) = delete;

 private:
  CDibDC& m_dc;
  gfx::Point m_origine;
  gfx::Rect m_clip;
};
