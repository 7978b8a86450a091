// Hands over the texts the listing kept under the snapshot's number id, at the given indices
// (an array of strings, null when the page has changed since) and lets go of them; the last
// call (last true) drops the rest.
(function (id, indices, last) {
  var all = window.qhStyleTexts, texts = all && all[id];
  if (!texts) return null;
  var out = [];
  for (var k = 0; k < indices.length; ++k) {
    out.push(texts[indices[k]] === undefined ? '' : texts[indices[k]]);
    texts[indices[k]] = null;
  }
  if (last) delete all[id];
  return out;
})
