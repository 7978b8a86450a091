// Builds the local site of the coverage comparison from real framework pages shipped in npm
// packages: UIkit's component test pages (each loads uikit.css and uikit.js, whose scripts
// add classes after the load), and pages written here with Bootstrap's documented components
// (with bootstrap.bundle.js).
//
//   node site.js PEERS_NODE_MODULES SITE_FOLDER
//
// Writes SITE_FOLDER/pages.txt: the pages' paths, UIkit's first, 100 in all.
'use strict';
const fs = require('fs');
const path = require('path');

const [modules, site] = process.argv.slice(2);
const copy = (from, to) => fs.cpSync(from, to, { recursive: true });
fs.rmSync(site, { recursive: true, force: true });
fs.mkdirSync(site, { recursive: true });

// UIkit: its tests load js/test.js (not shipped), which adds the sheet and the scripts.
const uikit = path.join(modules, 'uikit');
copy(path.join(uikit, 'dist'), path.join(site, 'uikit/dist'));
copy(path.join(uikit, 'tests'), path.join(site, 'uikit/tests'));
const head = '<link rel="stylesheet" href="../dist/css/uikit.css">\n' +
  '        <script src="../dist/js/uikit.js"></script>\n' +
  '        <script src="../dist/js/uikit-icons.js"></script>';
const pages = [];
for (const name of fs.readdirSync(path.join(site, 'uikit/tests')).sort()) {
  if (!name.endsWith('.html')) continue;
  const file = path.join(site, 'uikit/tests', name);
  const html = fs.readFileSync(file, 'utf8');
  if (!html.includes('js/test.js')) continue;
  fs.writeFileSync(file, html.replace('<script src="js/test.js"></script>', head));
  pages.push('uikit/tests/' + name);
}

// Bootstrap: pages made of the components its documentation shows.
const bootstrap = path.join(modules, 'bootstrap');
copy(path.join(bootstrap, 'dist'), path.join(site, 'bootstrap/dist'));
const components = {
  navbar: `<nav class="navbar navbar-expand-lg bg-body-tertiary"><div class="container-fluid">
    <a class="navbar-brand" href="#">Navbar</a>
    <button class="navbar-toggler" type="button" data-bs-toggle="collapse" data-bs-target="#nav"><span class="navbar-toggler-icon"></span></button>
    <div class="collapse navbar-collapse" id="nav"><ul class="navbar-nav me-auto mb-2 mb-lg-0">
      <li class="nav-item"><a class="nav-link active" aria-current="page" href="#">Home</a></li>
      <li class="nav-item dropdown"><a class="nav-link dropdown-toggle" href="#" data-bs-toggle="dropdown">Dropdown</a>
        <ul class="dropdown-menu"><li><a class="dropdown-item" href="#">Action</a></li><li><hr class="dropdown-divider"></li></ul></li>
      <li class="nav-item"><a class="nav-link disabled" aria-disabled="true">Disabled</a></li></ul>
      <form class="d-flex" role="search"><input class="form-control me-2" type="search" placeholder="Search"><button class="btn btn-outline-success" type="submit">Search</button></form>
    </div></div></nav>`,
  alerts: `<div class="alert alert-primary" role="alert">A simple primary alert with <a href="#" class="alert-link">a link</a>.</div>
    <div class="alert alert-warning alert-dismissible fade show" role="alert"><strong>Holy guacamole!</strong><button type="button" class="btn-close" data-bs-dismiss="alert"></button></div>`,
  buttons: `<button type="button" class="btn btn-primary">Primary</button> <button type="button" class="btn btn-secondary btn-sm">Small</button>
    <button type="button" class="btn btn-outline-danger btn-lg">Large</button> <div class="btn-group" role="group"><button class="btn btn-outline-primary">Left</button><button class="btn btn-outline-primary">Right</button></div>`,
  cards: `<div class="row row-cols-1 row-cols-md-3 g-4"><div class="col"><div class="card h-100"><img src="data:image/gif;base64,R0lGODlhAQABAAAAACw=" class="card-img-top" alt="">
    <div class="card-body"><h5 class="card-title">Card title</h5><p class="card-text">Some quick example text.</p><a href="#" class="btn btn-primary">Go somewhere</a></div>
    <div class="card-footer"><small class="text-body-secondary">Last updated 3 mins ago</small></div></div></div></div>`,
  forms: `<form class="row g-3 needs-validation" novalidate><div class="col-md-4"><label for="v1" class="form-label">First name</label><input type="text" class="form-control" id="v1" required><div class="valid-feedback">Looks good!</div></div>
    <div class="col-md-4"><label class="form-label" for="v2">State</label><select class="form-select" id="v2"><option>...</option></select></div>
    <div class="col-12"><div class="form-check"><input class="form-check-input" type="checkbox" id="v3"><label class="form-check-label" for="v3">Agree</label></div>
    <div class="form-check form-switch"><input class="form-check-input" type="checkbox" role="switch" id="v4"></div></div>
    <div class="input-group mb-3"><span class="input-group-text">@</span><input type="text" class="form-control"></div><input type="range" class="form-range"><div class="col-12"><button class="btn btn-primary" type="submit">Submit</button></div></form>`,
  listgroup: `<ul class="list-group"><li class="list-group-item active">An active item</li><li class="list-group-item list-group-item-action">A second item</li><li class="list-group-item d-flex justify-content-between align-items-center">A list item <span class="badge text-bg-primary rounded-pill">14</span></li></ul>`,
  pagination: `<nav><ul class="pagination pagination-lg"><li class="page-item disabled"><a class="page-link">Previous</a></li><li class="page-item active"><a class="page-link" href="#">1</a></li><li class="page-item"><a class="page-link" href="#">2</a></li></ul></nav>`,
  progress: `<div class="progress" role="progressbar"><div class="progress-bar progress-bar-striped progress-bar-animated" style="width: 75%"></div></div>
    <div class="spinner-border text-primary" role="status"><span class="visually-hidden">Loading...</span></div><div class="spinner-grow spinner-grow-sm"></div>`,
  accordion: `<div class="accordion" id="acc"><div class="accordion-item"><h2 class="accordion-header"><button class="accordion-button" type="button" data-bs-toggle="collapse" data-bs-target="#c1">Item #1</button></h2>
    <div id="c1" class="accordion-collapse collapse show" data-bs-parent="#acc"><div class="accordion-body">Body</div></div></div>
    <div class="accordion-item"><h2 class="accordion-header"><button class="accordion-button collapsed" type="button" data-bs-toggle="collapse" data-bs-target="#c2">Item #2</button></h2>
    <div id="c2" class="accordion-collapse collapse" data-bs-parent="#acc"><div class="accordion-body">Body</div></div></div></div>`,
  modal: `<button type="button" class="btn btn-primary" data-bs-toggle="modal" data-bs-target="#m">Launch</button>
    <div class="modal fade" id="m" tabindex="-1"><div class="modal-dialog modal-dialog-centered"><div class="modal-content"><div class="modal-header"><h1 class="modal-title fs-5">Modal title</h1><button type="button" class="btn-close" data-bs-dismiss="modal"></button></div>
    <div class="modal-body">...</div><div class="modal-footer"><button type="button" class="btn btn-secondary" data-bs-dismiss="modal">Close</button></div></div></div></div>`,
  carousel: `<div id="car" class="carousel slide" data-bs-ride="carousel"><div class="carousel-indicators"><button type="button" data-bs-target="#car" data-bs-slide-to="0" class="active"></button><button type="button" data-bs-target="#car" data-bs-slide-to="1"></button></div>
    <div class="carousel-inner"><div class="carousel-item active"><div class="d-block w-100" style="height:100px">1</div><div class="carousel-caption d-none d-md-block"><h5>First</h5></div></div><div class="carousel-item"><div class="d-block w-100">2</div></div></div>
    <button class="carousel-control-prev" type="button" data-bs-target="#car" data-bs-slide="prev"><span class="carousel-control-prev-icon"></span></button></div>`,
  toasts: `<div class="toast-container position-fixed bottom-0 end-0 p-3"><div class="toast show" role="alert"><div class="toast-header"><strong class="me-auto">Bootstrap</strong><button type="button" class="btn-close" data-bs-dismiss="toast"></button></div><div class="toast-body">Hello, world!</div></div></div>`,
  tables: `<table class="table table-striped table-hover table-bordered"><thead class="table-dark"><tr><th scope="col">#</th><th scope="col">First</th></tr></thead><tbody class="table-group-divider"><tr class="table-active"><th scope="row">1</th><td>Mark</td></tr></tbody></table>`,
  grid: `<div class="container text-center"><div class="row align-items-start"><div class="col-sm-6 col-lg-4 offset-lg-1">One</div><div class="col order-last">Two</div></div>
    <div class="d-flex flex-wrap gap-2 p-3 mt-4 border rounded-3 shadow-sm bg-light text-primary fw-bold"><span class="placeholder col-6"></span></div></div>`,
};
for (const [name, body] of Object.entries(components)) {
  const html = `<!doctype html><html lang="en"><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1">
<title>${name} - Bootstrap components</title><link rel="stylesheet" href="dist/css/bootstrap.css"></head>
<body><main class="container py-4"><h1 class="display-6">${name}</h1>
${body}
</main><script src="dist/js/bootstrap.bundle.js"></script></body></html>\n`;
  fs.writeFileSync(path.join(site, 'bootstrap', name + '.html'), html);
  pages.push('bootstrap/' + name + '.html');
}
fs.writeFileSync(path.join(site, 'pages.txt'), pages.join('\n') + '\n');
console.log(`${pages.length} pages`);
