// Reports each frame's completion through a console line only this program can recognise:
// marker followed by the frame's address.
(function (marker) {
  if (window === window.top) return;
  var report = function () { console.log(marker + document.URL); };
  if (document.readyState === 'complete') report();
  else window.addEventListener('load', report);
})
