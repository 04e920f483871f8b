{ A host script's HTTP client against the loopback server the test starts (its address
  comes in as base): a text fetched and split into words, a form posted, bytes fetched,
  and a missing page answered with its status. }
{ results: greeting kind words posted size missing code }
var c: THtInetClient;
    b: TBytes;
    base, greeting, kind, posted, missing: string;
    words, size, code: integer;

begin
  c := THtInetClient.Create;
  try
    c.Referer := 'https://example.test/';
    greeting := c.Get(base + '/greeting');
    kind := c.ResponseContentType;
    posted := c.Post(base + '/form', 'name=' + HtEncodeUrl('a b/é'), 'application/x-www-form-urlencoded');
    b := c.GetBytes(base + '/bytes');
    size := Length(b);
    missing := c.Get(base + '/missing');
    code := c.ResponseCode;
  finally
    c.Free;
  end;
  words := Length(SplitString(greeting, ' '));
end
