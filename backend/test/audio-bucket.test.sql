-- The audio bucket: private, sized and typed for the player's imports, one folder per coach.
begin;
create extension if not exists pgtap;
\ir seed-two-coaches.sql
select plan(12);

select results_eq(
  $$select public, file_size_limit, 'audio/mpeg' = any(allowed_mime_types),
           'audio/flac' = any(allowed_mime_types), 'image/png' = any(allowed_mime_types)
    from storage.buckets where id = 'audio-tracks'$$,
  $$values (false, 104857600::bigint, true, true, false)$$,
  'the bucket is private, takes audio up to 100 MB and nothing else');

set local role authenticated;
set local request.jwt.claims to :'claims_b';

select results_eq($$select owner from storage.objects where bucket_id = 'audio-tracks'$$,
  array[:coach_b::uuid], 'B sees only the audio in B''s folder');
select is_empty(
  format($$update storage.objects set metadata = '{}' where name like %L returning id$$, :coach_a || '/%'),
  'B cannot change A''s audio');
select is_empty(
  format($$delete from storage.objects where name like %L returning id$$, :coach_a || '/%'),
  'B cannot delete A''s audio');
select throws_ok(
  format($$insert into storage.objects (bucket_id, name, owner) values ('audio-tracks', %L, %L)$$,
    :coach_a || '/' || :list_a || '/planted', :coach_b),
  '42501', null, 'B cannot put audio into A''s folder');
select throws_ok(
  format($$update storage.objects set name = %L where name = %L$$,
    :coach_a || '/' || :list_b || '/' || :track_b, :coach_b || '/' || :list_b || '/' || :track_b),
  '42501', null, 'B cannot move audio into A''s folder');
select throws_ok(
  format($$insert into storage.objects (bucket_id, name, owner) values ('audio-tracks', %L, %L)$$,
    'loose.wav', :coach_b),
  '42501', null, 'audio outside any folder is refused');
select lives_ok(
  format($$insert into storage.objects (bucket_id, name, owner) values ('audio-tracks', %L, %L)$$,
    :coach_b || '/' || :list_b || '/new', :coach_b),
  'B uploads into B''s own folder');
select results_eq(
  format($$delete from storage.objects where name = %L returning owner$$, :coach_b || '/' || :list_b || '/new'),
  array[:coach_b::uuid], 'B deletes B''s own audio');

set local role anon;
set local request.jwt.claims to '{"role": "anon"}';
select is_empty('select 1 from storage.objects', 'anon sees no audio');
select throws_ok(
  format($$insert into storage.objects (bucket_id, name) values ('audio-tracks', %L)$$, :coach_a || '/x/y'),
  '42501', null, 'anon cannot upload');

reset role;
select results_eq($$select count(*)::int from storage.objects where bucket_id = 'audio-tracks'$$,
  array[2], 'both coaches'' audio is still there');

select * from finish();
rollback;
