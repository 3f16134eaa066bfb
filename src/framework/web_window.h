#pragma once

#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "framework/app_context.h"
#include "framework/window.h"

namespace ostrel::framework {

class App;
class CommandBridge;

// A GTK window holding one web view on the page's own origin.
class WebWindow : public Window {
  public:
    WebWindow(App& app, const WindowConfig& config, WebKitWebContext* web_context,
              CommandBridge& bridge);
    ~WebWindow() override;
    WebWindow(const WebWindow&) = delete;
    WebWindow& operator=(const WebWindow&) = delete;

    const std::string& label() const override { return label_; }
    std::optional<bool> is_visible() const override;
    std::optional<bool> is_minimized() const override;
    bool show() override;
    bool hide() override;
    bool minimize() override;
    bool unminimize() override;
    bool set_focus() override;
    bool set_title(const std::string& title) override;

    // Shows `bar` (a GtkMenuBar) above the web view in place of the one shown before.
    void set_menu_bar(GtkWidget* bar);

    WebKitWebView* web_view() const { return view_; }
    GtkWindow* gtk_window() const { return window_; }
    bool alive() const { return window_ != nullptr; }

  private:
    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
    static void on_destroy(GtkWidget*, gpointer self);
    static gboolean on_focus(GtkWidget*, GdkEventFocus* event, gpointer self);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent load, gpointer self);
    void emit(WindowEventKind kind, bool* prevented = nullptr);

    App& app_;
    std::string label_;
    GtkWindow* window_ = nullptr;
    WebKitWebView* view_ = nullptr;
    GtkWidget* column_ = nullptr;  // the menu bar over the view, once a bar is set
    GtkWidget* menu_bar_ = nullptr;
    bool page_shown_ = false;  // a page has been committed in the view
};

}  // namespace ostrel::framework
