// How the server's pages talk to the app: the message is JSON, escaped as the app
// expects, posted through the web view's bridge.
function send(message) {
  if (!window.vennot) { return false; }
  window.vennot.postMessage(escape(JSON.stringify(message)));
  return true;
}
// The same server under its other loopback name: another origin.
function otherOrigin(path) {
  var host = location.hostname === 'localhost' ? '127.0.0.1' : 'localhost';
  return location.protocol + '//' + host + (location.port ? ':' + location.port : '') + path;
}
function param(name) {
  var m = new RegExp('[?&]' + name + '=([^&#]*)').exec(location.search);
  return m ? decodeURIComponent(m[1]) : '';
}
