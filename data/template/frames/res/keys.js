// Keyboard navigation of album pages: the left and right arrow keys follow the
// links marked data-kes-key="prev" and "next"; Escape follows the one marked "up".
(function () {
  "use strict";
  var keys = { ArrowLeft: "prev", ArrowRight: "next", Escape: "up", Left: "prev", Right: "next", Esc: "up" };
  document.addEventListener("keydown", function (e) {
    if (e.altKey || e.ctrlKey || e.metaKey || e.shiftKey || e.defaultPrevented) return;
    var t = e.target && e.target.tagName;
    if (t === "INPUT" || t === "TEXTAREA" || t === "SELECT" || (e.target && e.target.isContentEditable)) return;
    var key = keys[e.key];
    var link = key && document.querySelector('a[data-kes-key="' + key + '"]');
    if (link) {
      e.preventDefault();
      window.location.href = link.href;
    }
  });
})();
