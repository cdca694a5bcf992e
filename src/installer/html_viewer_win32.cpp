// The HTML viewer window: the browser control in place, the document fed from
// memory after the first DocumentComplete, and the plain-text rendering in the
// placeholder whenever the browser cannot show it.
//
// The placeholder keeps showing the plain text until a document has loaded;
// only then is the viewer window shown over it. A browser control that never
// completes a load (one without an HTML engine) thus leaves the text readable.
#include "installer/html_viewer.h"

#include <windows.h>
#include <exdisp.h>
#include <ole2.h>

#include <optional>
#include <string>

#include "foundation/com_ref_win32.h"
#include "foundation/text_win32_cast.h"
#include "installer/html_text.h"
#include "installer/plain_rendering_win32.h"
#include "installer/viewer_site_win32.h"

namespace qrx {

class HtmlViewer {
 public:
  HtmlViewer() : event_sink(new ViewerEventSink([this] { OnDocumentComplete(); })) {}

  HINSTANCE hinstance = nullptr;
  HWND window = nullptr;
  HWND placeholder = nullptr;
  ComRef<ViewerSite> site;
  ComRef<IWebBrowser2> browser;
  ComRef<IUnknown> control;
  DWORD advise_cookie = 0;
  ComRef<ViewerEventSink> event_sink;
  std::optional<std::u16string> text;
  std::optional<std::u16string> url;
  // Set by the first completion event, so that later ones do not feed the text in again.
  bool loaded = false;
  bool activate_after_load = false;

  void CreateBrowserControl(HWND host);
  void CloseBrowserControl();
  void OnDocumentComplete();
  void LoadHtmlText();
  bool LoadHtmlStream(IStream* stream);
  void ShowPlainText();
  void Activate(LONG verb);
};

namespace {

constexpr wchar_t kClassName[] = L"QrxHtmlClassName";

LRESULT CALLBACK ViewerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    // An exception must not unwind through the window system's call. Once caught, the message
    // still goes to DefWindowProcW, and the window is created without a working browser.
    try {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
      auto* viewer = static_cast<HtmlViewer*>(create->lpCreateParams);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(viewer));
      viewer->CreateBrowserControl(window);
    } catch (...) {
    }
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void RegisterViewerClass(HINSTANCE instance) {
  WNDCLASSW windowClass{};
  windowClass.style = CS_DBLCLKS | CS_OWNDC | CS_SAVEBITS;
  windowClass.lpfnWndProc = ViewerWindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // Window classes take a system colour as its index plus one.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = kClassName;
  RegisterClassW(&windowClass);  // a repeated registration fails harmlessly
}

ComRef<IConnectionPoint> BrowserEvents(const ComRef<IWebBrowser2>& browser) {
  ComRef<IConnectionPoint> point;
  ComRef<IConnectionPointContainer> container = browser.Query<IConnectionPointContainer>(IID_IConnectionPointContainer);
  if (container && FAILED(container->FindConnectionPoint(DIID_DWebBrowserEvents2, point.Out()))) point.DropFailed();
  return point;
}

}  // namespace

void HtmlViewer::Activate(LONG verb) {
  ComRef<IOleObject> object = control.Query<IOleObject>(IID_IOleObject);
  if (!object) return;
  RECT rect = site->PositionRect();
  object->DoVerb(verb, nullptr, static_cast<IOleClientSite*>(site.get()), 0, window, &rect);
}

void HtmlViewer::CreateBrowserControl(HWND host) {
  CloseBrowserControl();
  window = host;
  site = ComRef<ViewerSite>(new ViewerSite(host));

  CLSID classId{};
  if (FAILED(CLSIDFromString(const_cast<LPOLESTR>(L"Shell.Explorer"), &classId))) return;
  if (FAILED(CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IUnknown,
                              control.OutVoid()))) {
    control.DropFailed();
    return;
  }
  site->HoldControl(control.get());
  if (ComRef<IOleObject> object = control.Query<IOleObject>(IID_IOleObject)) {
    object->SetClientSite(static_cast<IOleClientSite*>(site.get()));
  }
  if (ComRef<IPersistStreamInit> persist = control.Query<IPersistStreamInit>(IID_IPersistStreamInit)) {
    persist->InitNew();
  }
  Activate(OLEIVERB_INPLACEACTIVATE);
  Activate(OLEIVERB_SHOW);
  Activate(OLEIVERB_UIACTIVATE);

  browser = control.Query<IWebBrowser2>(IID_IWebBrowser2);
  if (!browser) return;
  if (ComRef<IConnectionPoint> point = BrowserEvents(browser)) point->Advise(event_sink.get(), &advise_cookie);
  loaded = false;
  BSTR address = SysAllocString(url ? AsWide(url->c_str()) : L"about:blank");
  VARIANT empty;
  VariantInit(&empty);
  browser->Navigate(address, &empty, &empty, &empty, &empty);
  SysFreeString(address);
}

void HtmlViewer::CloseBrowserControl() {
  if (browser) {
    if (ComRef<IConnectionPoint> point = BrowserEvents(browser)) point->Unadvise(advise_cookie);
    advise_cookie = 0;
  }
  browser.Reset();
  if (control) {
    if (ComRef<IOleObject> object = control.Query<IOleObject>(IID_IOleObject)) {
      object->Close(OLECLOSE_NOSAVE);
      object->SetClientSite(nullptr);
    }
    if (ComRef<IOleInPlaceObject> inPlace = control.Query<IOleInPlaceObject>(IID_IOleInPlaceObject)) {
      inPlace->UIDeactivate();
      inPlace->InPlaceDeactivate();
    }
  }
  control.Reset();
  if (site) site->HoldControl(nullptr);
  site.Reset();
}

void HtmlViewer::OnDocumentComplete() {
  if (!url && !loaded && text) LoadHtmlText();
  loaded = true;
  if (activate_after_load) Activate(OLEIVERB_UIACTIVATE);
}

void HtmlViewer::LoadHtmlText() {
  if (!browser) return;
  const std::string bytes = HtmlDocumentBytes(*text);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes.size() + 1);
  if (!memory) return ShowPlainText();
  if (void* target = GlobalLock(memory)) {
    CopyMemory(target, bytes.data(), bytes.size());
    GlobalUnlock(memory);
  }
  ComRef<IStream> stream;
  if (FAILED(CreateStreamOnHGlobal(memory, TRUE, stream.Out()))) {
    stream.DropFailed();
    GlobalFree(memory);
    return ShowPlainText();
  }
  LoadHtmlStream(stream.get());
}

bool HtmlViewer::LoadHtmlStream(IStream* stream) {
  ComRef<IDispatch> document;
  if (FAILED(browser->get_Document(document.Out()))) document.DropFailed();
  bool ok = static_cast<bool>(document);
  if (ok) {
    ComRef<IPersistStreamInit> persist = document.Query<IPersistStreamInit>(IID_IPersistStreamInit);
    ok = persist && SUCCEEDED(persist->InitNew()) && SUCCEEDED(persist->Load(stream));
  }
  if (!ok) {
    if (window) SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOOWNERZORDER);
    ShowPlainText();
    return false;
  }
  // The document is in: the viewer now takes the placeholder's place.
  if (placeholder) ShowWindow(placeholder, SW_HIDE);
  if (window) {
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
  }
  return true;
}

void HtmlViewer::ShowPlainText() {
  if (!placeholder || url || !text) return;
  ShowPlainRendering(placeholder, *text);
  ShowWindow(placeholder, SW_SHOW);
}

HtmlViewer* NewHtmlViewer() { return new HtmlViewer(); }

void ReleaseViewer(HtmlViewer* viewer) {
  if (!viewer) return;
  viewer->CloseBrowserControl();
  viewer->event_sink->Detach();
  viewer->event_sink.Reset();
  delete viewer;
}

void ShowTextInViewer(HtmlViewer* viewer, void* moduleHandle, void* placeholderWindow, const std::u16string& text,
                      const char16_t* url, bool activateAfterLoad) {
  if (!viewer) return;
  HWND placeholder = static_cast<HWND>(placeholderWindow);
  viewer->placeholder = placeholder;
  viewer->activate_after_load = activateAfterLoad;
  viewer->hinstance = static_cast<HINSTANCE>(moduleHandle);
  RegisterViewerClass(viewer->hinstance);
  // The text and address must be stored before the window is created, as WM_CREATE already reads
  // the address while CreateWindowExW is running.
  viewer->text = text;
  viewer->url = url ? std::optional<std::u16string>(url) : std::nullopt;

  HWND parent = GetParent(placeholder);
  RECT rect{};
  GetWindowRect(placeholder, &rect);
  // Treats the rectangle as two points and turns them from screen into parent coordinates, which a
  // child window's position requires.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  DestroyViewerWindow(viewer);

  // Until the browser has the document (or when there is none), the
  // placeholder shows the text.
  viewer->ShowPlainText();
  // Created without WS_VISIBLE, so it stays hidden until a document is in. It is inset by one
  // pixel on each side: a placeholder from 100 to 300 gives a left edge of 101 and a width of 198.
  CreateWindowExW(0, kClassName, L"", WS_CHILD, rect.left + 1, rect.top, (rect.right - rect.left) - 2,
                  rect.bottom - rect.top, parent, nullptr, viewer->hinstance, viewer);
  // WM_CREATE stored the window in the viewer through CreateBrowserControl.
}

void DestroyViewerWindow(HtmlViewer* viewer) {
  if (!viewer || !viewer->window) return;
  // The control is closed while its host window still exists; clearing the handle afterwards makes
  // a repeated call do nothing.
  viewer->CloseBrowserControl();
  DestroyWindow(viewer->window);
  viewer->window = nullptr;
}

}  // namespace qrx
