-- The bucket takes a timer's small settings file beside the audio, and still nothing else.
begin;
create extension if not exists pgtap;
\ir seed-two-coaches.sql
select plan(2);

select results_eq(
  $$select 'application/x-rivo-timer' = any(allowed_mime_types), 'audio/mpeg' = any(allowed_mime_types),
           'application/json' = any(allowed_mime_types)
    from storage.buckets where id = 'audio-tracks'$$,
  $$values (true, true, false)$$, 'the bucket takes timer files and audio, not any text');
select is(
  (select count(*)::int from unnest((select allowed_mime_types from storage.buckets where id = 'audio-tracks')) as t
    where t = 'application/x-rivo-timer'),
  1, 'the type is listed once');

select * from finish();
rollback;
