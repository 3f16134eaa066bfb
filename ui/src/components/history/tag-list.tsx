import { TagIcon } from 'lucide-react'
import { ScrollArea } from '@/components/ui/scroll-area'
import type { TagInfo } from '@/lib/branch-info'
import { IsolatedName } from '@/components/ui/isolated-name'

/** The tags in the order received; a row does nothing when clicked. */
export function TagList({ tags }: { tags: readonly TagInfo[] }) {
  return (
    <ScrollArea className="h-full">
      <div className="flex flex-col gap-0.5 p-2">
        {tags.map((tag) => (
          <div
            key={tag.name}
            className="hover:bg-muted/60 flex items-center gap-2 rounded-md px-2 py-1 text-sm"
          >
            <TagIcon className="text-muted-foreground size-3.5 shrink-0" />
            <IsolatedName name={tag.name} className="min-w-0 truncate" />
          </div>
        ))}
      </div>
    </ScrollArea>
  )
}
